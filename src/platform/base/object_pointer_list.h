#pragma once
// Lists of object pointers that either own their elements or merely point at them.
//
// Whether a list owns its elements is fixed when it is made. Disposing of an element goes
// through the virtual `DisposeElement`, so a list type can choose to delete or to forget: the
// default deletes the element (through its virtual destructor) and nulls the slot. An owning
// list disposes of every element still in it when it is destroyed. A derived list that
// overrides `DisposeElement` and owns its elements calls `DeleteAll` in its own destructor,
// since by the time the base's destructor runs only the base's disposal is left.

#include <cstddef>
#include <vector>

namespace base {

// A growable array of pointers to T.
template <typename T>
class vectorx : public std::vector<T*> {
  public:
    using std::vector<T*>::vector;
};

template <typename T, typename V = vectorx<T>>
class dynobjlistBase {
  public:
    dynobjlistBase() = default;
    dynobjlistBase(const dynobjlistBase&) = delete;
    dynobjlistBase& operator=(const dynobjlistBase&) = delete;
    virtual ~dynobjlistBase() = default;

    virtual void DisposeElement(T*& slot) = 0;
    // Forgets the element without deleting it.
    virtual void ReleaseElement(T*& slot) = 0;

    V& items() { return items_; }
    const V& items() const { return items_; }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    T*& operator[](std::size_t index) { return items_[index]; }
    T* operator[](std::size_t index) const { return items_[index]; }
    void push_back(T* element) { items_.push_back(element); }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    // Removes the slot at `index` without disposing of its element.
    void erase(std::size_t index) {
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    }

  protected:
    V items_;
};

template <typename T, typename V = vectorx<T>>
class dynobjlist : public dynobjlistBase<T, V> {
  public:
    explicit dynobjlist(bool ownsElements = false) : ownsElements_(ownsElements) {}
    ~dynobjlist() override {
        if (ownsElements_) {
            DeleteAll();
        }
    }

    bool ownsElements() const { return ownsElements_; }

    // Disposes of every slot in order when the list owns its elements, then empties it.
    void DeleteAll() {
        if (ownsElements_) {
            for (T*& slot : this->items_) {
                this->DisposeElement(slot);
            }
        }
        this->items_.clear();
    }

    void DisposeElement(T*& slot) override {
        delete slot;
        slot = nullptr;
    }
    void ReleaseElement(T*& slot) override { slot = nullptr; }

  private:
    bool ownsElements_;
};

// With `Owns` 0 the list points at its elements (observers, savers, nodes); with 1 it owns
// them.
template <typename T, int Owns = 0, typename V = vectorx<T>>
class dynobjvector : public dynobjlist<T, V> {
  public:
    dynobjvector() : dynobjlist<T, V>(Owns != 0) {}
};

template <typename T, typename V = vectorx<T>>
class dynobjvectorOwn : public dynobjvector<T, 1, V> {};

}  // namespace base
