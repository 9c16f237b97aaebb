// Must not compile: a frame task that awaits something the runtime never resumes.
#include "platform/task.h"

flagtable::Task waitsForever() { co_await flagtable::coro::suspend_always{}; }
