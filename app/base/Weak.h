// Callbacks that hold their owner weakly: once the owner is gone they do nothing.
#pragma once
#include <QPointer>
#include <memory>
#include <utility>

namespace velmora {

// Wraps `fn` so that it runs only while the QObject `owner` still exists.
template <class Owner, class Fn>
auto weakly(Owner *owner, Fn fn)
{
    return [guard = QPointer<Owner>(owner), fn = std::move(fn)](auto &&...args) mutable {
        if (guard)
            fn(std::forward<decltype(args)>(args)...);
    };
}

// The same for owners kept by shared_ptr.
template <class Owner, class Fn>
auto weakly(const std::shared_ptr<Owner> &owner, Fn fn)
{
    return [guard = std::weak_ptr<Owner>(owner), fn = std::move(fn)](auto &&...args) mutable {
        if (auto alive = guard.lock())
            fn(std::forward<decltype(args)>(args)...);
    };
}

} // namespace velmora
