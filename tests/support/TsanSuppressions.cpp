// Linked into every test program of a ThreadSanitizer build.
//
// The standard library is not instrumented: the atomic reference count of an
// exception_ptr does not order a caller's last use of an exception against
// its release on another thread (a connection's I/O thread), so
// ThreadSanitizer takes the ordered free for a race. Only that release is
// exempt.
extern "C" __attribute__((used)) const char* __tsan_default_suppressions() {
    return "race:std::__exception_ptr::exception_ptr::_M_release\n";
}
