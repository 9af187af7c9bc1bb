#pragma once
// The coroutine support of whichever standard library builds this: <coroutine>, or the
// <experimental/coroutine> of the older libc++ that the browser build's compiler brings, whose
// names are the same in namespace std::experimental. Code uses bf::coro:: and stays as it is.
#if __has_include(<coroutine>)
#include <coroutine>
namespace bf::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace bf::coro
#else
#include <experimental/coroutine>
namespace bf::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace bf::coro
#endif
