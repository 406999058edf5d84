// Generic wire record templates shared by several result families
// StaticVector, StaticMap, FastMap, NamedTuple, RangedValue.
//
//   StaticVector<T, N>    travels as a vector of T
//   StaticMap<K, V, N>    LIST[keys as vector<K>, values as vector<V>]
//   FastMap<K, V>         LIST[keys, values], like a map
//   NamedTuple<Fields...> LIST, one child per field, like a tuple
//   RangedValue<T,Lo,Hi>  a plain T
//
// Each template's codec (Orvanta::RPC::Codec specialisation, see
// rpc/WireForms.h) is declared right after it, so Orvanta::RPC::Pack,
// Unpack and Extract, and every container or record holding one, find it.
//
// Counter maps (StaticMap, FastMap) keep their entries in insertion order
// (for a decoded map, the order received), never sorted, and are searched
// linearly from the front; the first equal key wins.
//
// Mismatched counts after decoding (the decoders do not compare them):
//   - StaticMap: a key whose position has no value reads 0 from the
//     zero-filled storage (positions at or beyond size() always hold T{}).
//   - FastMap: a key whose position has no value counts as ABSENT for every
//     lookup (find, contains, at, get); no lookup reads past the values.
//
// Thread safety: plain values; concurrent reads are safe, writes need
// external synchronisation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "communication/Exceptions.h"
#include "rpc/WireForms.h"

namespace Orvanta {
namespace Communication {

// ---- StaticVector ----------------------------------------------------------

// Up to N elements of T held inline (never on the heap), zero-initialised,
// followed by the count in use. Positions at or beyond size() always hold
// T{} (value-initialised), so reading them within the capacity reads 0.
template <class T, std::size_t N>
class StaticVector {
    static_assert(N <= std::numeric_limits<std::uint32_t>::max(), "count is 32-bit");

public:
    using value_type = T;
    using size_type = std::size_t;
    using reference = T&;
    using const_reference = const T&;
    using iterator = T*;
    using const_iterator = const T*;

    StaticVector() = default;
    // std::out_of_range "StaticVector::assign: given range exceeds capacity."
    // when the list is longer than N.
    StaticVector(std::initializer_list<T> values) { assign(values.begin(), values.end()); }

    static constexpr size_type capacity() { return N; }
    size_type size() const { return count_; }
    bool empty() const { return count_ == 0; }
    bool full() const { return count_ == N; }

    // Appends one element; std::runtime_error "StaticVector Capacity
    // exceeded." when full, leaving the vector unchanged.
    void push_back(const T& value) {
        if (count_ == N) ThrowCapacityExceeded();
        data_[count_] = value;
        ++count_;
    }

    // Replaces the content with [first, last) (forward iterators).
    // std::out_of_range "StaticVector::assign: given range exceeds
    // capacity." when the range is longer than N; nothing changes then.
    template <class ForwardIt>
    void assign(ForwardIt first, ForwardIt last) {
        const auto n = std::distance(first, last);
        if (n < 0 || static_cast<std::size_t>(n) > N)
            throw std::out_of_range("StaticVector::assign: given range exceeds capacity.");
        std::size_t i = 0;
        for (; first != last; ++first, ++i) data_[i] = *first;
        for (std::size_t j = i; j < count_; ++j) data_[j] = T{};
        count_ = static_cast<std::uint32_t>(i);
    }

    // Grows with T{} or shrinks to n elements; std::runtime_error
    // "StaticVector Capacity exceeded." when n > N.
    void resize(size_type n) {
        if (n > N) ThrowCapacityExceeded();
        for (std::size_t j = n; j < count_; ++j) data_[j] = T{};
        count_ = static_cast<std::uint32_t>(n);
    }

    void clear() { resize(0); }

    // REQUIRES: i < size().
    T& operator[](size_type i) { return data_[i]; }
    const T& operator[](size_type i) const { return data_[i]; }
    // std::out_of_range when i >= size().
    T& at(size_type i) {
        if (i >= count_) throw std::out_of_range("StaticVector::at: index out of range.");
        return data_[i];
    }
    const T& at(size_type i) const {
        if (i >= count_) throw std::out_of_range("StaticVector::at: index out of range.");
        return data_[i];
    }

    T* data() { return data_.data(); }
    const T* data() const { return data_.data(); }
    iterator begin() { return data_.data(); }
    iterator end() { return data_.data() + count_; }
    const_iterator begin() const { return data_.data(); }
    const_iterator end() const { return data_.data() + count_; }

    friend bool operator==(const StaticVector& a, const StaticVector& b) {
        if (a.count_ != b.count_) return false;
        for (std::size_t i = 0; i < a.count_; ++i)
            if (!(a.data_[i] == b.data_[i])) return false;
        return true;
    }
    friend bool operator!=(const StaticVector& a, const StaticVector& b) { return !(a == b); }

private:
    [[noreturn]] static void ThrowCapacityExceeded() { throw std::runtime_error("StaticVector Capacity exceeded."); }

    std::array<T, N> data_{};
    std::uint32_t count_ = 0;
};

// ---- StaticMap ---------------------------------------------------------------

// A counter map: a keys StaticVector of K followed by a values StaticVector
// of V, both of capacity N. Entry i is (keys()[i], values()[i]).
// K is a counter-id enumeration and V the 64-bit counter value in the
// instances of the result families.
template <class K, class V, std::size_t N>
class StaticMap {
public:
    using key_type = K;
    using mapped_type = V;
    using Keys = StaticVector<K, N>;
    using Values = StaticVector<V, N>;

    StaticMap() = default;
    StaticMap(Keys keys, Values values) : keys_(std::move(keys)), values_(std::move(values)) {}

    static constexpr std::size_t capacity() { return N; }
    const Keys& keys() const { return keys_; }
    const Values& values() const { return values_; }
    // Number of keys.
    std::size_t size() const { return keys_.size(); }
    bool empty() const { return keys_.empty(); }

    // The value of `key`, adding the key with the value 0 when it is absent.
    // A full map given a new key raises std::runtime_error "StaticVector
    // Capacity exceeded." and stays unchanged. A present key whose position
    // has no value (decoded with fewer values than keys) gets the value 0.
    V& operator[](const K& key) {
        std::size_t i = indexOf(key);
        if (i == kNone) {
            if (keys_.full()) throw std::runtime_error("StaticVector Capacity exceeded.");
            i = keys_.size();
            if (values_.size() > i) values_[i] = V{};  // stray value at the new position
            else values_.resize(i + 1);                // i < N, cannot throw
            keys_.push_back(key);
            return values_[i];
        }
        if (values_.size() <= i) values_.resize(i + 1);  // i < N
        return values_[i];
    }

    // (position in keys, position in values) of the first entry with `key`;
    // (keys().end(), values().end()) when the key is not among the keys.
    // Test the first position for presence. For a present key whose
    // position has no value the second position lies within the capacity
    // and reads 0.
    std::pair<typename Keys::const_iterator, typename Values::const_iterator> find(const K& key) const {
        const std::size_t i = indexOf(key);
        if (i == kNone) return {keys_.end(), values_.end()};
        return {keys_.begin() + i, values_.data() + i};
    }

    bool contains(const K& key) const { return indexOf(key) != kNone; }

    // The value of `key` (0 when its position has no value);
    // std::out_of_range "StaticMap::at: key not found." when absent.
    const V& at(const K& key) const {
        const std::size_t i = indexOf(key);
        if (i == kNone) throw std::out_of_range("StaticMap::at: key not found.");
        return values_.data()[i];
    }

    friend bool operator==(const StaticMap& a, const StaticMap& b) {
        return a.keys_ == b.keys_ && a.values_ == b.values_;
    }
    friend bool operator!=(const StaticMap& a, const StaticMap& b) { return !(a == b); }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t indexOf(const K& key) const {
        for (std::size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] == key) return i;
        return kNone;
    }

    Keys keys_;
    Values values_;
};

// ---- FastMap -----------------------------------------------------------------

// A counter map of unbounded length: a keys vector and a values vector.
// Entry i is (keys()[i], values()[i]). A key whose position has no value
// (a decoded map with fewer values than keys) counts as absent.
template <class K, class V>
class FastMap {
public:
    using key_type = K;
    using mapped_type = V;

    FastMap() = default;
    FastMap(std::vector<K> keys, std::vector<V> values) : keys_(std::move(keys)), values_(std::move(values)) {}

    const std::vector<K>& keys() const { return keys_; }
    const std::vector<V>& values() const { return values_; }

    // The value of `key`, adding the key with the value 0 when it is
    // absent; a present key whose position has no value gets the value 0.
    V& operator[](const K& key) {
        std::size_t i = firstKey(key);
        if (i == kNone) {
            i = keys_.size();
            if (values_.size() > i) values_[i] = V{};
            else values_.resize(i + 1);
            keys_.push_back(key);
            return values_[i];
        }
        if (values_.size() <= i) values_.resize(i + 1);
        return values_[i];
    }

    // (position in keys, position in values) of the entry of `key`;
    // (keys().end(), values().end()) when absent (also when the key's
    // position has no value).
    std::pair<typename std::vector<K>::const_iterator, typename std::vector<V>::const_iterator> find(
        const K& key) const {
        const std::size_t i = indexOf(key);
        if (i == kNone) return {keys_.end(), values_.end()};
        return {keys_.begin() + static_cast<std::ptrdiff_t>(i), values_.begin() + static_cast<std::ptrdiff_t>(i)};
    }

    bool contains(const K& key) const { return indexOf(key) != kNone; }

    // std::out_of_range "FastMap::at: key not found." when absent.
    const V& at(const K& key) const {
        const std::size_t i = indexOf(key);
        if (i == kNone) throw std::out_of_range("FastMap::at: key not found.");
        return values_[i];
    }

    friend bool operator==(const FastMap& a, const FastMap& b) {
        return a.keys_ == b.keys_ && a.values_ == b.values_;
    }
    friend bool operator!=(const FastMap& a, const FastMap& b) { return !(a == b); }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t firstKey(const K& key) const {
        for (std::size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] == key) return i;
        return kNone;
    }
    // Position of the first equal key when it has a value, else kNone.
    std::size_t indexOf(const K& key) const {
        const std::size_t i = firstKey(key);
        return (i != kNone && i < values_.size()) ? i : kNone;
    }

    std::vector<K> keys_;
    std::vector<V> values_;
};

// A FastMap whose decoder refuses id and value lists of different length
// (std::runtime_error "Counter map holds <n> ids and <m> values"), so a
// stored map always pairs every id with a value.
template <class K, class V>
class PairedFastMap : public FastMap<K, V> {
public:
    using FastMap<K, V>::FastMap;
};

// ---- NamedTuple ----------------------------------------------------------------

// Base of a named field type: a distinct struct holding one value, e.g.
//   struct RxBytes : NamedField<long long> {};
// Any type with a `value_type` and a `value` member serves as well.
template <class T>
struct NamedField {
    using value_type = T;
    T value{};
};

// A tuple whose elements are named field types, reached by type:
//   NamedTuple<RxBytes, TxBytes> c;  c.get<RxBytes>() = 5;
// Travels as a tuple of the field values.
template <class... Fields>
class NamedTuple {
public:
    NamedTuple() = default;
    explicit NamedTuple(typename Fields::value_type... values) { set(std::index_sequence_for<Fields...>{}, values...); }

    template <class Field>
    typename Field::value_type& get() {
        return std::get<Field>(fields_).value;
    }
    template <class Field>
    const typename Field::value_type& get() const {
        return std::get<Field>(fields_).value;
    }

    std::tuple<Fields...>& fields() { return fields_; }
    const std::tuple<Fields...>& fields() const { return fields_; }

    friend bool operator==(const NamedTuple& a, const NamedTuple& b) {
        return a.equal(b, std::index_sequence_for<Fields...>{});
    }
    friend bool operator!=(const NamedTuple& a, const NamedTuple& b) { return !(a == b); }

private:
    template <std::size_t... I>
    void set(std::index_sequence<I...>, typename Fields::value_type... values) {
        ((std::get<I>(fields_).value = std::move(values)), ...);
    }
    template <std::size_t... I>
    bool equal(const NamedTuple& other, std::index_sequence<I...>) const {
        (void)other;
        return (true && ... && (std::get<I>(fields_).value == std::get<I>(other.fields_).value));
    }

    std::tuple<Fields...> fields_;
};

// ---- RangedValue -----------------------------------------------------------------

// One value of T that always lies within [Min, Max]; default Min.
// Construction, packing and decoding raise InvalidConfig (built from the
// offending value) for a value outside the range.
template <class T, T Min, T Max>
class RangedValue {
    static_assert(std::is_arithmetic<T>::value, "RangedValue holds a number");
    static_assert(!(Max < Min), "empty range");

public:
    using value_type = T;
    static constexpr T kMin = Min;
    static constexpr T kMax = Max;

    RangedValue() = default;
    // Implicit, so that argument tuples accept plain numbers.
    RangedValue(T value) : value_(value) { Check(value); }  // NOLINT(google-explicit-constructor)

    T get() const { return value_; }
    operator T() const { return value_; }  // NOLINT(google-explicit-constructor)

    static bool InRange(T value) { return !(value < Min) && !(Max < value); }
    // Throws InvalidConfig(value) when value is outside [Min, Max].
    static void Check(T value) {
        if (!InRange(value)) throw InvalidConfig(value);
    }

    friend bool operator==(const RangedValue& a, const RangedValue& b) { return a.value_ == b.value_; }
    friend bool operator!=(const RangedValue& a, const RangedValue& b) { return !(a == b); }

private:
    T value_ = Min;
};

// A counter reading of one remote object: the server time of the reading
// (ns since the epoch) and its counters.
template <class Counters>
struct CounterReading {
    CounterReading() = default;
    CounterReading(long long timestamp, const Counters& values) : refreshTimestamp(timestamp), counters(values) {}

    long long refreshTimestamp = 0;
    Counters counters;
};

// A history reading: the refresh time and the interval and cumulative
// samples, each list in the server's order.
template <class Counters>
struct CounterHistory {
    CounterHistory() = default;
    CounterHistory(long long timestamp, std::vector<Counters> intervalSamples, std::vector<Counters> cumulativeSamples)
        : refreshTimestamp(timestamp), interval(std::move(intervalSamples)), cumulative(std::move(cumulativeSamples)) {}

    long long refreshTimestamp = 0;
    std::vector<Counters> interval;
    std::vector<Counters> cumulative;
};

// A CounterReading / CounterHistory whose every position must be present:
// a missing one fails the decoding (std::out_of_range), which completes
// before the target changes.
template <class Counters>
struct StrictCounterReading : CounterReading<Counters> {
    using CounterReading<Counters>::CounterReading;
};
template <class Counters>
struct StrictCounterHistory : CounterHistory<Counters> {
    using CounterHistory<Counters>::CounterHistory;
};

// A counter reading with the packets counted per frame size (bytes).
template <class Counters>
struct PerSizeCounterReading {
    long long refreshTimestamp = 0;  // server time of the counters, ns since the epoch
    Counters counters;
    std::map<int32_t, long long> packetsPerSize;
};

}  // namespace Communication
}  // namespace Orvanta

// ---- Codecs ------------------------------------------------------------------------

namespace Orvanta {
namespace RPC {

namespace Detail {

// Appends the items of a LIST node to `items` in order; an item whose
// reading raises std::out_of_range (a missing node, more entries than a
// map holds) ends the list there, keeping the items before it. Other
// errors propagate.
template <class Item>
void UnpackListPrefix(const RecursiveAttribute& node, std::vector<Item>& items) {
    for (const RecursiveAttribute& child : ListChildren(node)) {
        Item item;
        try {
            Codec<Item>::unpack(child, item);
        } catch (const std::out_of_range&) {
            return;
        }
        items.push_back(std::move(item));
    }
}

// The codec of a counter record (a refreshTimestamp and its counters):
// LIST[INT64 time stamp, counters].
template <class Result>
struct CounterResultCodec {
    static constexpr bool specialised = true;
    static RecursiveAttribute pack(const Result& r) { return PackStructImpl(r.refreshTimestamp, r.counters); }
    static void unpack(const RecursiveAttribute& a, Result& r) { UnpackStructImpl(a, r.refreshTimestamp, r.counters); }
};

// The codec of a history record: LIST[INT64 time stamp, LIST of interval
// samples, LIST of cumulative samples]. Read the cumulative list first,
// then the interval list, then the time stamp, each on its own (see
// UnpackListPrefix); a missing element keeps its default.
template <class History>
struct CounterHistoryCodec {
    static constexpr bool specialised = true;
    static RecursiveAttribute pack(const History& h) {
        return PackStructImpl(h.refreshTimestamp, h.interval, h.cumulative);
    }
    static void unpack(const RecursiveAttribute& a, History& h) {
        const auto& children = ListChildren(a);
        if (children.size() > 2) UnpackListPrefix(children[2], h.cumulative);
        if (children.size() > 1) UnpackListPrefix(children[1], h.interval);
        if (!children.empty()) UnpackStructImpl(a, h.refreshTimestamp);
    }
};

}  // namespace Detail

// LIST[INT64 time stamp, counters], both required.
template <class Counters>
struct Codec<Communication::StrictCounterReading<Counters>> {
    static constexpr bool specialised = true;
    using Reading = Communication::StrictCounterReading<Counters>;
    static RecursiveAttribute pack(const Reading& r) { return Detail::PackStructImpl(r.refreshTimestamp, r.counters); }
    static void unpack(const RecursiveAttribute& a, Reading& r) {
        std::tuple<long long, Counters> fields;
        Codec<std::tuple<long long, Counters>>::unpack(a, fields);
        r.refreshTimestamp = std::get<0>(fields);
        r.counters = std::move(std::get<1>(fields));
    }
};

// LIST[INT64 time stamp, interval maps, cumulative maps], all required.
template <class Counters>
struct Codec<Communication::StrictCounterHistory<Counters>> {
    static constexpr bool specialised = true;
    using History = Communication::StrictCounterHistory<Counters>;
    static RecursiveAttribute pack(const History& h) {
        return Detail::PackStructImpl(h.refreshTimestamp, h.interval, h.cumulative);
    }
    static void unpack(const RecursiveAttribute& a, History& h) {
        std::tuple<long long, std::vector<Counters>, std::vector<Counters>> fields;
        Codec<decltype(fields)>::unpack(a, fields);
        h.refreshTimestamp = std::get<0>(fields);
        h.interval = std::move(std::get<1>(fields));
        h.cumulative = std::move(std::get<2>(fields));
    }
};

template <class Counters>
struct Codec<Communication::CounterReading<Counters>>
    : Detail::CounterResultCodec<Communication::CounterReading<Counters>> {};

template <class Counters>
struct Codec<Communication::CounterHistory<Counters>>
    : Detail::CounterHistoryCodec<Communication::CounterHistory<Counters>> {};

// LIST[INT64 time stamp, counters, LIST[INT32 sizes, INT64 counts]].
template <class Counters>
struct Codec<Communication::PerSizeCounterReading<Counters>> {
    static constexpr bool specialised = true;
    using Reading = Communication::PerSizeCounterReading<Counters>;
    static RecursiveAttribute pack(const Reading& r) {
        return Detail::PackStructImpl(r.refreshTimestamp, r.counters, r.packetsPerSize);
    }
    static void unpack(const RecursiveAttribute& a, Reading& r) {
        Detail::UnpackStructImpl(a, r.refreshTimestamp, r.counters, r.packetsPerSize);
    }
};

// As a vector of T; decoding replaces the content, std::out_of_range
// "StaticVector::assign: given range exceeds capacity." beyond N elements.
template <class T, std::size_t N>
struct Codec<Communication::StaticVector<T, N>> {
    static constexpr bool specialised = true;
    static RecursiveAttribute pack(const Communication::StaticVector<T, N>& v) {
        return Detail::PackAny(std::vector<T>(v.begin(), v.end()));
    }
    static void unpack(const RecursiveAttribute& a, Communication::StaticVector<T, N>& v) {
        std::vector<T> values;
        Codec<std::vector<T>>::unpack(a, values);
        v.assign(values.begin(), values.end());
    }
};

// LIST[keys, values]: strict 2-tuple of StaticVectors into zero-filled
// storage; the counts are not compared. The target is replaced on success.
template <class K, class V, std::size_t N>
struct Codec<Communication::StaticMap<K, V, N>> {
    static constexpr bool specialised = true;
    using Map = Communication::StaticMap<K, V, N>;
    static RecursiveAttribute pack(const Map& m) {
        std::vector<RecursiveAttribute> children;
        children.reserve(2);
        children.push_back(Codec<typename Map::Keys>::pack(m.keys()));
        children.push_back(Codec<typename Map::Values>::pack(m.values()));
        return RecursiveAttribute(std::move(children));
    }
    static void unpack(const RecursiveAttribute& a, Map& m) {
        const auto& children = Detail::ListChildren(a);
        typename Map::Keys keys;
        typename Map::Values values;
        Codec<typename Map::Keys>::unpack(children.at(0), keys);
        Codec<typename Map::Values>::unpack(children.at(1), values);
        m = Map(keys, values);
    }
};

// LIST[keys, values]: strict 2-tuple of vectors, kept as they are; the
// counts are not compared. The target is replaced on success.
template <class K, class V>
struct Codec<Communication::FastMap<K, V>> {
    static constexpr bool specialised = true;
    using Map = Communication::FastMap<K, V>;
    static RecursiveAttribute pack(const Map& m) {
        std::vector<RecursiveAttribute> children;
        children.reserve(2);
        children.push_back(Detail::PackAny(m.keys()));
        children.push_back(Detail::PackAny(m.values()));
        return RecursiveAttribute(std::move(children));
    }
    static void unpack(const RecursiveAttribute& a, Map& m) {
        std::tuple<std::vector<K>, std::vector<V>> kv;
        Codec<std::tuple<std::vector<K>, std::vector<V>>>::unpack(a, kv);
        m = Map(std::move(std::get<0>(kv)), std::move(std::get<1>(kv)));
    }
};

template <class K, class V>
struct Codec<Communication::PairedFastMap<K, V>> {
    static constexpr bool specialised = true;
    using Map = Communication::PairedFastMap<K, V>;
    static RecursiveAttribute pack(const Map& m) { return Codec<Communication::FastMap<K, V>>::pack(m); }
    static void unpack(const RecursiveAttribute& a, Map& m) {
        std::tuple<std::vector<K>, std::vector<V>> kv;
        Codec<std::tuple<std::vector<K>, std::vector<V>>>::unpack(a, kv);
        if (std::get<0>(kv).size() != std::get<1>(kv).size()) {
            throw std::runtime_error("Counter map holds " + std::to_string(std::get<0>(kv).size()) + " ids and " +
                                     std::to_string(std::get<1>(kv).size()) + " values");
        }
        m = Map(std::move(std::get<0>(kv)), std::move(std::get<1>(kv)));
    }
};

// As the tuple of the field values (strict tuple rule).
template <class... Fields>
struct Codec<Communication::NamedTuple<Fields...>> {
    static constexpr bool specialised = true;
    using Tuple = Communication::NamedTuple<Fields...>;
    static RecursiveAttribute pack(const Tuple& t) { return packImpl(t, std::index_sequence_for<Fields...>{}); }
    static void unpack(const RecursiveAttribute& a, Tuple& t) {
        const auto& children = Detail::ListChildren(a);
        unpackImpl(children, t, std::index_sequence_for<Fields...>{});
    }

private:
    template <std::size_t... I>
    static RecursiveAttribute packImpl(const Tuple& t, std::index_sequence<I...>) {
        (void)t;
        std::vector<RecursiveAttribute> children;
        children.reserve(sizeof...(Fields));
        (children.push_back(Detail::PackAny(std::get<I>(t.fields()).value)), ...);
        return RecursiveAttribute(std::move(children));
    }
    template <std::size_t... I>
    static void unpackImpl(const std::vector<RecursiveAttribute>& children, Tuple& t, std::index_sequence<I...>) {
        (void)children;
        (void)t;
        (Detail::UnpackFresh(children.at(I), std::get<I>(t.fields()).value), ...);
    }
};

// As a plain T, checked when packed and when decoded (InvalidConfig).
template <class T, T Min, T Max>
struct Codec<Communication::RangedValue<T, Min, Max>> {
    static constexpr bool specialised = true;
    using Ranged = Communication::RangedValue<T, Min, Max>;
    static RecursiveAttribute pack(const Ranged& v) {
        Ranged::Check(v.get());
        return Codec<T>::pack(v.get());
    }
    static void unpack(const RecursiveAttribute& a, Ranged& v) {
        T value = Min;
        Codec<T>::unpack(a, value);
        v = Ranged(value);  // checks
    }
};

}  // namespace RPC
}  // namespace Orvanta
