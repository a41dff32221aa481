#pragma once
// The reference count that small shared objects of the program use (module handles, line
// drawers, feedback pointers, hierarchy objects), and the handle that holds them.
//
// The count starts at 0. AddRef adds one; Release subtracts one and destroys the object when the
// count was 1. Objects are held through RefPtr, which pairs every AddRef with its Release.

#include <cstdint>
#include <type_traits>
#include <utility>

namespace persistence {

class RefCounted {
  public:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    void AddRef() { ++count_; }
    void Release() {
        if (--count_ == 0) {
            Destroy();
        }
    }
    std::int32_t refCount() const { return count_; }

    // Deletes the object; a null object is ignored.
    static void Destroy(RefCounted* object) { delete object; }

  protected:
    virtual ~RefCounted() = default;
    virtual void Destroy() { Destroy(this); }

  private:
    std::int32_t count_ = 0;
};

template <typename T>
class RefPtr {
  public:
    RefPtr() = default;
    explicit RefPtr(T* object) : object_(object) {
        if (object_ != nullptr) {
            object_->AddRef();
        }
    }
    RefPtr(const RefPtr& other) : RefPtr(other.object_) {}
    RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <typename U>
    requires std::is_convertible_v<U*, T*> RefPtr(const RefPtr<U>& other) : RefPtr(other.get()) {}
    RefPtr& operator=(RefPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~RefPtr() { reset(); }

    void reset() {
        if (object_ != nullptr) {
            std::exchange(object_, nullptr)->Release();
        }
    }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

  private:
    T* object_ = nullptr;
};

template <typename T, typename... Args>
RefPtr<T> MakeRef(Args&&... args) {
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace persistence
