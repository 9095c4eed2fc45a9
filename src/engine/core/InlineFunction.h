// A callable kept inline: a small, trivially copyable lambda (one that
// captures nothing, or a member pointer or a plain function pointer) and the
// plain function that calls it. The class descriptions hold hundreds of
// these, one kind per field; as std::function each kind brought a clone,
// a destructor, a type-info record and a vtable, a fifth of the web game's
// download.
#pragma once
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature>
class InlineFunction;

template <class R, class... Args>
class InlineFunction<R(Args...)> {
 public:
  static constexpr size_t kCaptureBytes = 16;

  InlineFunction() = default;
  InlineFunction(std::nullptr_t) {}
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, InlineFunction> && std::is_invocable_r_v<R, const F&, Args...>)
  InlineFunction(F f) : _call(&Call<F>) {
    static_assert(std::is_trivially_copyable_v<F> && std::is_trivially_destructible_v<F>,
                  "an inline function keeps only captures that copy as bytes");
    static_assert(sizeof(F) <= kCaptureBytes && alignof(F) <= alignof(std::max_align_t),
                  "an inline function's captures must fit its few bytes");
    ::new (static_cast<void*>(_capture)) F(f);
  }

  R operator()(Args... args) const { return _call(_capture, std::forward<Args>(args)...); }
  explicit operator bool() const { return _call != nullptr; }

 private:
  template <class F>
  static R Call(const void* capture, Args... args) {
    return (*std::launder(static_cast<const F*>(capture)))(std::forward<Args>(args)...);
  }

  R (*_call)(const void*, Args...) = nullptr;
  alignas(std::max_align_t) unsigned char _capture[kCaptureBytes] = {};
};

}  // namespace engine
