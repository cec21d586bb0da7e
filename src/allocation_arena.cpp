// The plug-in's first allocations come from a fixed arena, by moving a
// pointer. The host starts the plug-in for every command, and a short run
// makes a few hundred small allocations, each one of them new memory that
// the C library's allocator has to carve from its heap; here that costs a
// few instructions. What is freed inside the arena is not used again: the
// arena holds only what a run allocates first, and once it is used up
// every allocation goes to the C library's allocator as before.
//
// Linked into the plug-in executable only (not into the sanitizer build,
// whose allocator must see every allocation).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kArenaSize = 64 << 10;
constexpr std::size_t kAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

alignas(kAlignment) unsigned char g_arena[kArenaSize];
std::atomic<std::size_t> g_used{0};

bool InArena(const void* p) {
  const auto address = reinterpret_cast<std::uintptr_t>(p);
  const auto start = reinterpret_cast<std::uintptr_t>(g_arena);
  return address >= start && address < start + kArenaSize;
}

void* FromArena(std::size_t size) {
  const std::size_t rounded = (size + kAlignment - 1) & ~(kAlignment - 1);
  if (rounded > kArenaSize || g_used.load(std::memory_order_relaxed) > kArenaSize - rounded) return nullptr;
  const std::size_t offset = g_used.fetch_add(rounded, std::memory_order_relaxed);
  if (offset > kArenaSize - rounded) return nullptr;  // another thread took the rest
  return g_arena + offset;
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = FromArena(size == 0 ? 1 : size)) return p;
  for (;;) {
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void operator delete(void* p) noexcept {
  if (InArena(p)) return;
  std::free(p);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
