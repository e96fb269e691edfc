// Linked into every program of the address sanitizer's build. Its runtime
// (clang 14) takes none of its locks around fork(): a child forked while
// another thread is inside malloc waits for that thread forever. These take
// the runtime's own locks, as later runtimes do in their fork handlers; the
// runtime's functions are hidden from shared libraries, so the decoders
// reach them through these exported names.
namespace __lsan {
void LockAllocator();
void UnlockAllocator();
} // namespace __lsan
namespace __sanitizer {
void StackDepotLockAll();
void StackDepotUnlockAll();
} // namespace __sanitizer

extern "C" __attribute__((visibility("default"))) void vistrelBeforeFork()
{
    __lsan::LockAllocator();
    __sanitizer::StackDepotLockAll();
}

extern "C" __attribute__((visibility("default"))) void vistrelAfterFork()
{
    __sanitizer::StackDepotUnlockAll();
    __lsan::UnlockAllocator();
}
