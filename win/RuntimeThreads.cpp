// The few POSIX thread functions GCC's C++ runtime and its unwinder call on
// MinGW (the posix thread model: once-only set-up, locks, waits, the slots of
// each thread's own data for `thread_local` and the exception stack), made
// on the system's own: InitOnceExecuteOnce, slim reader/writer locks,
// condition variables and TLS. Linked into Sektorskop.exe as an object of its
// own, so the linker finds them before it reads the threads library, and
// leaves that library out: its thread, condition and read/write-lock objects
// are about 30 KB of the program (bench/README.md: Size). The program makes
// its threads itself (rtl/Thread_win.cpp); nothing of it calls for
// pthread_create, and were anything to, the library's copy of these would
// clash with these at link time rather than pass unseen.
//
// A lock and a condition made by the runtime's static initialisers hold -1
// (-3 a recursive lock) until first used, as the library's do; each is then
// a slim lock or a condition variable of its own on the heap.
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <type_traits>

namespace {

// What the runtime's static initialisers leave in a lock's or condition's
// slot: PTHREAD_MUTEX_INITIALIZER and PTHREAD_COND_INITIALIZER, and the
// recursive lock's (the one of function-local statics' guards).
constexpr std::intptr_t kStaticInit = -1;
constexpr std::intptr_t kStaticRecursiveInit = -3;

bool Unmade(std::intptr_t slot) { return slot == 0 || (slot >= kStaticRecursiveInit && slot <= kStaticInit); }

// A lock: a slim lock, and for a recursive one its owner and depth.
struct Mutex {
  SRWLOCK lock;
  DWORD owner;
  unsigned depth;
  bool recursive;
};

// The object behind a lock or condition: made on first use where the slot
// still holds a static initialiser (or nothing). Null where there is no
// memory.
template <typename T>
T* ObjectOf(std::intptr_t* slot) {
  const std::intptr_t now = *reinterpret_cast<volatile std::intptr_t*>(slot);
  if (!Unmade(now)) return reinterpret_cast<T*>(now);
  // SRWLOCK_INIT and CONDITION_VARIABLE_INIT are all zeros.
  auto* made = static_cast<T*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(T)));
  if (!made) return nullptr;
  if constexpr (std::is_same_v<T, Mutex>) made->recursive = now == kStaticRecursiveInit;
  const LONG before = InterlockedCompareExchange(reinterpret_cast<volatile LONG*>(slot),
                                                 static_cast<LONG>(reinterpret_cast<std::intptr_t>(made)),
                                                 static_cast<LONG>(now));
  if (before == static_cast<LONG>(now)) return made;
  HeapFree(GetProcessHeap(), 0, made);  // another thread made it first
  return reinterpret_cast<T*>(static_cast<std::intptr_t>(before));
}

CONDITION_VARIABLE* ConditionOf(std::intptr_t* slot) { return ObjectOf<CONDITION_VARIABLE>(slot); }

void Free(std::intptr_t* slot) {
  const std::intptr_t now = *slot;
  if (!Unmade(now)) HeapFree(GetProcessHeap(), 0, reinterpret_cast<void*>(now));
  *slot = kStaticInit;
}

BOOL CALLBACK RunOnce(PINIT_ONCE, PVOID function, PVOID*) {
  reinterpret_cast<void (*)()>(function)();
  return TRUE;
}

// The slots with a function to run on a thread's value when the thread
// ends (the runtime has two or three: a table of a few is enough).
constexpr int kMostDestructors = 16;
struct Destructor {
  volatile LONG key;  // TLS index plus 1; 0: free
  void (*function)(void*);
};
Destructor destructors[kMostDestructors];

// Called by the system as each thread ends: each value still set is handed
// to its slot's function, cleared first, as POSIX has it (four rounds, for
// a function that sets a value again).
void NTAPI ThreadEnds(PVOID, DWORD reason, PVOID) {
  if (reason != DLL_THREAD_DETACH) return;
  for (int round = 0; round < 4; ++round) {
    bool ran = false;
    for (Destructor& d : destructors) {
      const LONG key = d.key;
      void (*const function)(void*) = d.function;
      if (key <= 0 || !function) continue;
      void* value = TlsGetValue(static_cast<DWORD>(key - 1));
      if (!value) continue;
      TlsSetValue(static_cast<DWORD>(key - 1), nullptr);
      function(value);
      ran = true;
    }
    if (!ran) return;
  }
}

}  // namespace

// Between the C runtime's first and last TLS callbacks (.CRT$XLA, .CRT$XLZ).
extern "C" __attribute__((section(".CRT$XLF"), used)) const PIMAGE_TLS_CALLBACK sk_thread_ends = ThreadEnds;

static_assert(sizeof(long) == sizeof(INIT_ONCE), "pthread_once_t holds an INIT_ONCE (PTHREAD_ONCE_INIT is 0)");
static_assert(sizeof(std::intptr_t) == sizeof(LONG), "a lock's slot is exchanged as a LONG");

extern "C" {

int pthread_once(long* once, void (*function)()) {
  InitOnceExecuteOnce(reinterpret_cast<PINIT_ONCE>(once), RunOnce, reinterpret_cast<PVOID>(function), nullptr);
  return 0;
}

int pthread_mutex_init(std::intptr_t* mutex, const void*) {
  *mutex = kStaticInit;
  return ObjectOf<Mutex>(mutex) ? 0 : ENOMEM;
}
int pthread_mutex_destroy(std::intptr_t* mutex) {
  Free(mutex);
  return 0;
}
int pthread_mutex_lock(std::intptr_t* mutex) {
  Mutex* m = ObjectOf<Mutex>(mutex);
  if (!m) return ENOMEM;
  const DWORD self = GetCurrentThreadId();
  if (m->recursive && m->owner == self) {
    ++m->depth;
    return 0;
  }
  AcquireSRWLockExclusive(&m->lock);
  m->owner = self;
  m->depth = 1;
  return 0;
}
int pthread_mutex_unlock(std::intptr_t* mutex) {
  auto* m = reinterpret_cast<Mutex*>(*mutex);
  if (--m->depth) return 0;
  m->owner = 0;
  ReleaseSRWLockExclusive(&m->lock);
  return 0;
}

int pthread_cond_init(std::intptr_t* cond, const void*) {
  *cond = kStaticInit;
  return ConditionOf(cond) ? 0 : ENOMEM;
}
int pthread_cond_destroy(std::intptr_t* cond) {
  Free(cond);
  return 0;
}
int pthread_cond_wait(std::intptr_t* cond, std::intptr_t* mutex) {
  CONDITION_VARIABLE* condition = ConditionOf(cond);
  if (!condition) return ENOMEM;
  // The lock is let go while the thread sleeps, and held again after.
  auto* m = reinterpret_cast<Mutex*>(*mutex);
  const unsigned depth = m->depth;
  m->owner = 0;
  m->depth = 0;
  SleepConditionVariableSRW(condition, &m->lock, INFINITE, 0);
  m->owner = GetCurrentThreadId();
  m->depth = depth;
  return 0;
}
int pthread_cond_signal(std::intptr_t* cond) {
  if (CONDITION_VARIABLE* condition = ConditionOf(cond)) WakeConditionVariable(condition);
  return 0;
}
int pthread_cond_broadcast(std::intptr_t* cond) {
  if (CONDITION_VARIABLE* condition = ConditionOf(cond)) WakeAllConditionVariable(condition);
  return 0;
}

int pthread_key_create(unsigned* key, void (*destructor)(void*)) {
  const DWORD index = TlsAlloc();
  if (index == TLS_OUT_OF_INDEXES) return EAGAIN;
  if (destructor) {
    Destructor* free = nullptr;
    for (Destructor& d : destructors)
      if (InterlockedCompareExchange(&d.key, -1, 0) == 0) {
        free = &d;
        break;
      }
    if (!free) {
      TlsFree(index);
      return EAGAIN;
    }
    free->function = destructor;
    InterlockedExchange(&free->key, static_cast<LONG>(index + 1));
  }
  *key = index;
  return 0;
}
int pthread_key_delete(unsigned key) {
  for (Destructor& d : destructors)
    if (InterlockedCompareExchange(&d.key, -1, static_cast<LONG>(key + 1)) == static_cast<LONG>(key + 1)) {
      d.function = nullptr;
      InterlockedExchange(&d.key, 0);
    }
  return TlsFree(key) ? 0 : EINVAL;
}
void* pthread_getspecific(unsigned key) {
  // TlsGetValue clears the thread's last error: the caller's stays.
  const DWORD error = GetLastError();
  void* value = TlsGetValue(key);
  SetLastError(error);
  return value;
}
int pthread_setspecific(unsigned key, const void* value) {
  return TlsSetValue(key, const_cast<void*>(value)) ? 0 : EINVAL;
}

}  // extern "C"
