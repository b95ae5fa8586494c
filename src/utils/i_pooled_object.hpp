#pragma once
// IPooledObject: what the pool tells a copy it hands out, and how a copy
// asks to go back. The pool finds it among the components of the copy's own
// object (not its children).

namespace Kestrel::Utils {

class IPooledObject {
public:
    virtual ~IPooledObject() = default;
    // Called each time the pool hands the object out, after it was placed and
    // activated.
    virtual void OnObjectReuse() = 0;
    // Retires the object after `delay` s of game time (scaled); it stays in
    // its pool and is handed out again in its turn.
    virtual void DestroyMySelf(float delay) = 0;
};

}  // namespace Kestrel::Utils
