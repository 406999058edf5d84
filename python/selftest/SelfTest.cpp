// _kestrix_selftest: a test-only module whose rows exercise every kind of
// argument, result and failure of the binding runtime. It shares the
// runtime's handle type and type table with _kestrix.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "api/core/AbstractObject.h"
#include "api/core/Exception.h"
#include "api/core/Logger.h"
#include "api/core/Proxy.h"
#include "api/units/DataSize.h"
#include "api/units/Duration.h"
#include "api/units/TimeUnit.h"
#include "python/runtime/Module.h"
#include "python/runtime/Rows.h"
#include "python/runtime/Vectors.h"
#include "rpc/Exception.h"
#include "rpc/ForbidWait.h"
#include "rpc/Logger.h"

using namespace kestrix::py;

namespace selftest {

// A client object with weak handles, and one derived from it.
class Node : public API::AbstractObject, public proxy::Proxiable<Node> {
public:
    Node(API::AbstractObject* parent, const std::string& name) : AbstractObject(parent, name), name_(name) {}
    bool Initialize() override { return true; }
    bool Finalize() override { return true; }
    std::string NameGet() const { return name_; }
    Node* ChildAdd(const std::string& name);
    std::vector<Node*> ChildrenGet() const {
        std::vector<Node*> out;
        for (auto& c : children_) out.push_back(c.get());
        return out;
    }
    void ChildRemove(Node* child) {
        for (auto it = children_.begin(); it != children_.end(); ++it)
            if (it->get() == child) {
                children_.erase(it);
                return;
            }
    }
    API::AbstractObject* AsBase() { return this; }

private:
    std::string name_;
    std::vector<std::unique_ptr<Node>> children_;
};

class Leaf : public Node {
public:
    using Node::Node;
    int DepthGet() const { return 1; }
};

Node* Node::ChildAdd(const std::string& name) {
    children_.emplace_back(name.rfind("leaf", 0) == 0 ? new Leaf(this, name) : new Node(this, name));
    return children_.back().get();
}

// The tree the rows work on; made on first use, dropped by Reset.
std::unique_ptr<Node>& Root() {
    static std::unique_ptr<Node> root;
    return root;
}

Node* RootGet() {
    if (!Root()) Root().reset(new Node(nullptr, "root"));
    return Root().get();
}

// A client object without weak handles.
class Plain : public API::AbstractObject {
public:
    Plain(API::AbstractObject* parent, const std::string& name) : AbstractObject(parent, name), name_(name) {}
    bool Initialize() override { return true; }
    bool Finalize() override { return true; }
    std::string NameGet() const { return name_; }

private:
    std::string name_;
};

// One place where objects are built in turn, so that each takes the
// address of the one before (an allocator does so only by chance, one with
// a quarantine not at all).
class Slot {
public:
    Slot() = default;
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot() { Drop(); }
    template <class T>
    T* Put(const std::string& name) {
        Drop();
        static_assert(sizeof(T) <= sizeof(storage_) && alignof(T) <= alignof(std::max_align_t), "the slot is too small");
        T* object = new (storage_) T(nullptr, name);
        object_ = object;
        return object;
    }
    void Drop() {
        if (object_) object_->~AbstractObject();
        object_ = nullptr;
    }

private:
    alignas(std::max_align_t) unsigned char storage_[sizeof(Leaf) > sizeof(Plain) ? sizeof(Leaf) : sizeof(Plain)];
    API::AbstractObject* object_ = nullptr;
};

Slot& TheSlot() {
    static Slot slot;
    return slot;
}

enum Small : std::uint8_t { SmallA = 1 };

std::atomic<int> gInside{0};
std::atomic<int> gMostInside{0};

void Throw(const std::string& kind) {
#define KX_THROW_PUBLIC(Name, Base) \
    if (kind == #Name) throw API::Name("thrown " #Name);
    KESTRIX_API_PUBLIC_EXCEPTIONS(KX_THROW_PUBLIC)
#undef KX_THROW_PUBLIC
    if (kind == "BadIPAddress") throw API::PrivateExceptions::BadIPAddress("not-an-address");
    if (kind == "NotImplemented") throw API::PrivateExceptions::NotImplemented("later");
    if (kind == "Exception") throw API::Exception("plain");
    if (kind == "InvalidEnum") throw API::InvalidEnumException<API::TimeUnit>(static_cast<API::TimeUnit>(9));
    if (kind == "UnknownCommand") throw Orvanta::RPC::UnknownCommand("Port.Nothing");
    if (kind == "runtime_error") throw std::runtime_error("broken");
    if (kind == "out_of_range") throw std::out_of_range("too far");
    if (kind == "int") throw 42;
}

// Logs `text` `count` times: "rpc" through the RPC library's logger, as a
// log statement of the library does (nothing below its threshold), "api"
// through the API logger.
void Log(const std::string& source, int level, const std::string& text, int count) {
    for (int i = 0; i < count; ++i) {
        if (source == "api") {
            API::Logging::KestrixLogger::GetInstance().Log(static_cast<API::Logging::KestrixLogger::LogLevel>(level), text);
        } else {
            const auto rpcLevel = static_cast<Orvanta::Logging::LogLevel>(level);
            if (Orvanta::Logging::Detail::IsAllowed(rpcLevel)) Orvanta::Logging::Detail::LogHelper(rpcLevel).ss() << text;
        }
    }
}

// One line logged by a thread of the library's own after a pause; joined
// by the next line's start, by st_log_join and at process exit.
class LaterLine {
public:
    ~LaterLine() { Join(); }
    void Start(int level, std::string text, int milliseconds) {
        Join();
        thread_ = std::thread([level, text = std::move(text), milliseconds] {
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
            Log("rpc", level, text, 1);
        });
    }
    void Join() {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
};

LaterLine& TheLaterLine() {
    static LaterLine line;
    return line;
}

// Lines logged at process exit, after the interpreter has ended, by a
// thread of their own, as the library's threads log while the objects the
// library keeps for the process are destroyed.
class ExitLines {
public:
    ~ExitLines() {
        std::thread([this] {
            for (const auto& line : lines_) Log("rpc", line.first, line.second, 1);
        }).join();
    }
    void Add(int level, const std::string& text) { lines_.emplace_back(level, text); }

private:
    std::vector<std::pair<int, std::string>> lines_;
};

ExitLines& TheExitLines() {
    static ExitLines lines;
    return lines;
}

}  // namespace selftest

using selftest::Leaf;
using selftest::Node;
using selftest::Plain;

KX_CLASS(Node, Node, API::AbstractObject)
KX_CLASS(Leaf, Leaf, Node)
KX_ROW(Node_NameGet, kLocal, "\n\nThe node's name\n", &Node::NameGet)
KX_ROW(Node_ChildAdd, kLocal, nullptr, &Node::ChildAdd)
KX_ROW(Node_ChildrenGet, kLocal | kTuple, nullptr, &Node::ChildrenGet)
KX_ROW(Node_ChildrenList, kLocal, nullptr, &Node::ChildrenGet)
KX_ROW(Node_ChildRemove, kLocal, nullptr, &Node::ChildRemove)
KX_ROW(Node_AsBase, kLocal, nullptr, &Node::AsBase)
KX_ROW(Leaf_DepthGet, kLocal, nullptr, &Leaf::DepthGet)
KX_ROW(st_as_leaf, kLocal, nullptr, [](Node& n) { return dynamic_cast<Leaf*>(&n); })
KX_ROW(st_root, kLocal, nullptr, &selftest::RootGet)
KX_ROW(st_reset, kLocal, nullptr, [] { selftest::Root().reset(); })
KX_ROW(st_base_name, kLocal, nullptr, [](API::AbstractObject& o) { return o.ObjectIdGet(); })
KX_CLASS(Plain, Plain, API::AbstractObject)
KX_ROW(Plain_NameGet, kLocal, nullptr, &Plain::NameGet)
// Objects at one address in turn (Slot).
KX_ROW(st_slot_leaf, kLocal, nullptr, [](const std::string& name) { return selftest::TheSlot().Put<Leaf>(name); })
KX_ROW(st_slot_plain, kLocal, nullptr, [](const std::string& name) { return selftest::TheSlot().Put<Plain>(name); })
KX_ROW(st_slot_drop, kLocal, nullptr, [] { selftest::TheSlot().Drop(); })

KX_CLASS(NodeList, std::vector<Node*>)
KX_CONSTRUCTOR(NodeList, kLocal, nullptr,
               Overloads(&Construct<std::vector<Node*>>, [](UnsignedInt n) { return new std::vector<Node*>(n.value); }))
KX_DESTRUCTOR(NodeList, std::vector<Node*>, kLocal)
KX_ROW(NodeList_append, kLocal | kContainer, nullptr, [](std::vector<Node*>& list, Node* node) { list.push_back(node); })
KX_ROW(NodeList_size, kLocal | kContainer, nullptr, [](const std::vector<Node*>& list) { return list.size(); })
KX_ROW(NodeList___getitem__, kLocal | kContainer, nullptr,
       [](std::vector<Node*>& list, Int i) {
           return list.at(static_cast<std::size_t>(i.value < 0 ? i.value + int(list.size()) : i.value));
       })
// A list with every optional operation of the generic vector binding.
namespace {
using StLongVector = std::vector<long long>;
}  // namespace
KX_VECTOR(StLongList, StLongVector)
KX_VECTOR_STANDARD(StLongList, StLongVector)
KX_VECTOR_ERASE(StLongList, StLongVector)
// The same for a list of objects.
namespace {
using StLeafVector = std::vector<Leaf*>;
}  // namespace
KX_VECTOR(StLeafList, StLeafVector)
KX_VECTOR_STANDARD(StLeafList, StLeafVector)
KX_VECTOR_ERASE(StLeafList, StLeafVector)
KX_VECTOR_APPEND(StLeafList, StLeafVector)
// Walks the list as a library call walks the list it was given: one
// element per wait, the interpreter lock released; counted as inside.
KX_ROW(st_sum_slowly, kWait, nullptr, [](const StLongVector& list, Int milliseconds) {
    ++selftest::gInside;
    long long sum = 0;
    for (long long value : list) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds.value));
        sum += value;
    }
    --selftest::gInside;
    return sum;
})
KX_ROW(st_leaf_names, kLocal, nullptr, [](const StLeafVector& list) {
    std::string out;
    for (Leaf* n : list) out += n->NameGet() + ";";
    return out;
})

KX_ROW(st_names, kLocal, nullptr, [](const std::vector<Node*>& list) {
    std::string out;
    for (Node* n : list) out += n->NameGet() + ";";
    return out;
})

// Arguments of every kind, echoed.
KX_ROW(st_int, kLocal, nullptr, [](Int v) { return v.value; })
KX_ROW(st_int32, kLocal, nullptr, [](Int32 v) { return v.value; })
KX_ROW(st_uint, kLocal, nullptr, [](UnsignedInt v) { return v.value; })
KX_ROW(st_u_int32, kLocal, nullptr, [](UInt32 v) { return v.value; })
KX_ROW(st_int_released, kWait, nullptr, [](Int v) { return v.value; })
KX_ROW(st_int64, kLocal, nullptr, [](Int64 v) { return v.value; })
KX_ROW(st_std_int64, kLocal, nullptr, [](StdInt64 v) { return v.value; })
KX_ROW(st_long_long, kLocal, nullptr, [](LongLong v) { return v.value; })
KX_ROW(st_size, kLocal, nullptr, [](SizeT v) { return v.value; })
KX_ROW(st_std_size, kLocal, nullptr, [](StdSizeT v) { return v.value; })
// A container parameter named as the library declares it.
KX_ROW(st_string_vector, kLocal, nullptr,
       [](Declared<const std::vector<std::string>&, names::kStringVectorRef> v) { return v.value.size(); })
KX_ROW(st_bool, kLocal, nullptr, [](bool v) { return v; })
KX_ROW(st_small_enum, kLocal, nullptr, [](selftest::Small v) { return static_cast<int>(v); })
KX_ROW(st_time_unit, kLocal, nullptr, [](API::TimeUnit v) { return static_cast<int>(v); })
KX_ROW(st_text_value, kLocal, nullptr, [](std::string v) { return v; })
KX_ROW(st_text_ref, kLocal, nullptr, [](const std::string& v) { return v; })
KX_ROW(st_text_ptr, kLocal, nullptr, [](const char* v) { return std::string(v ? v : "<null>"); })
KX_ROW(st_text_handle, kNoLibrary, nullptr, [] {
    static const char text[] = "from a text pointer";
    PyObject* h = NewHandle(const_cast<char*>(text), TypeOf<char>(), false);
    if (!h) throw PythonError();
    return Object{h};
})
KX_ROW(st_two, kLocal, nullptr, [](Int a, const std::string& b) { return std::to_string(a.value) + b; })
KX_ROW(st_raw_bytes, kLocal, nullptr, [] { return std::string("ok\xff\xfe", 4); })
KX_ROW(st_double, kLocal, nullptr, [] { return 0.5; })
KX_ROW(st_unsigned_big, kLocal, nullptr, [] { return 4000000000u; })

KX_ROW(st_overloaded, kLocal, nullptr,
       Overloads([](Int v) { return "int:" + std::to_string(v.value); },
                 [](const std::string& v) { return "text:" + v; },
                 [](Int a, bool b) { return "int,bool:" + std::to_string(a.value) + (b ? "T" : "F"); }))
KX_ROW(st_defaults, kLocal, nullptr,
       Defaults([](Int a, Int64 b, const std::string& c) {
                    return std::to_string(a.value) + "," + std::to_string(b.value) + "," + c;
                },
                std::int64_t{10000000000}, "dflt"))
KX_ROW(st_operator, kLocal | kOperator, nullptr, [](Node& n, Int v) { return n.NameGet() + std::to_string(v.value); })

// Values by value, owned by Python; their types come from _kestrix's table.
KX_ROW(st_data_size, kLocal, nullptr, [](Int64 bytes) { return API::DataSize(bytes.value); })
KX_ROW(st_duration, kLocal, nullptr, [](Int64 ns) { return API::Duration(ns.value); })
KX_ROW(st_data_size_bytes, kLocal, nullptr, [](const API::DataSize& s) { return s.BytesGet(); })

KX_ROW(st_throw, kLocal, nullptr, &selftest::Throw)

// Waits in the library, the interpreter lock released; counts how many
// calls are inside at once.
KX_ROW(st_wait, kWait, nullptr, [](Int milliseconds) {
    int inside = ++selftest::gInside;
    int most = selftest::gMostInside.load();
    while (inside > most && !selftest::gMostInside.compare_exchange_weak(most, inside)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds.value));
    --selftest::gInside;
})
KX_ROW(st_local_wait, kLocal, nullptr, [](Int milliseconds) {
    int inside = ++selftest::gInside;
    int most = selftest::gMostInside.load();
    while (inside > most && !selftest::gMostInside.compare_exchange_weak(most, inside)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds.value));
    --selftest::gInside;
})
KX_ROW(st_most_inside, kLocal, nullptr, [] { return selftest::gMostInside.exchange(0); })
// Reads the count without the library lock, so it answers while a call waits.
KX_ROW(st_inside, kNoLibrary, nullptr, [] { return selftest::gInside.load(); })

// Rows that reach the check every waiting send of an RPC client makes, as
// a send would: one flagged right, one (deliberately) wrong, and a wrong one
// whose library code swallows the refusal.
KX_ROW(st_send_waiting, kWait, nullptr, [](const std::string& command) { Orvanta::RPC::CheckMayWait(command); })
KX_ROW(st_send_local, kLocal, nullptr, [](const std::string& command) { Orvanta::RPC::CheckMayWait(command); })
KX_ROW(st_send_local_quietly, kLocal, nullptr, [](const std::string& command) {
    try {
        Orvanta::RPC::CheckMayWait(command);
    } catch (const std::exception&) {
    }
})
// Log lines as the library logs them: on the calling thread (the
// interpreter lock released), from a thread of the library's own while the
// script goes on, and at process exit.
KX_ROW(st_log, kWait, nullptr, [](const std::string& source, Int level, const std::string& text, Int count) {
    selftest::Log(source, level.value, text, count.value);
})
KX_ROW(st_log_later, kLocal, nullptr, [](Int level, const std::string& text, Int milliseconds) {
    selftest::TheLaterLine().Start(level.value, text, milliseconds.value);
})
KX_ROW(st_log_join, kWait, nullptr, [] { selftest::TheLaterLine().Join(); })
KX_ROW(st_log_at_exit, kLocal, nullptr, [](Int level, const std::string& text) {
    selftest::TheExitLines().Add(level.value, text);
})
// Whether this build refuses server waits in rows that keep the interpreter lock.
KX_ROW(st_waits_checked, kNoLibrary, nullptr, [] { return Orvanta::RPC::kWaitsChecked; })

namespace {

int Exec(PyObject* module) {
    return kestrix::py::RuntimeExec(module) ? 0 : -1;
}

PyModuleDef_Slot kSlots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(&Exec)},
    {0, nullptr},
};

PyModuleDef kModule = {
    PyModuleDef_HEAD_INIT, "_kestrix_selftest", nullptr, 0, nullptr, kSlots, nullptr, nullptr, nullptr,
};

}  // namespace

PyMODINIT_FUNC PyInit__kestrix_selftest() {
    kModule.m_methods = kestrix::py::MethodTable();
    return PyModuleDef_Init(&kModule);
}
