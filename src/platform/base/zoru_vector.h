#pragma once
// The list through which modules hand records to one another. A caller works on an
// `IzoruVector` only through its virtual operations, so the storage always belongs to the
// module that built the list, and a list of another module can be the source of `AppendFrom`.
//
// Indices and counts are 32-bit. A list never holds more than 0xFFFFFFFF bytes' worth of
// elements (for 12-byte elements 357,913,941): growing past that throws
// std::length_error("vector<T> too long") and leaves the list unchanged. A checked `At` out of
// range throws std::out_of_range("invalid vector<T> subscript"); `GetAt` does not check.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace base {

template <typename T>
class zoruVectorVisitor {
  public:
    // May read or change the element, but not add or remove elements of the list.
    virtual void Visit(T* element) = 0;

  protected:
    virtual ~zoruVectorVisitor() = default;
};

template <typename T>
class IzoruVector {
  public:
    // Erases all elements; the capacity stays.
    virtual void Clear() = 0;
    // Makes room for exactly `count` elements when that is more than the capacity; the
    // elements themselves do not change.
    virtual void Reserve(std::uint32_t count) = 0;
    // Appends a copy; the element may lie inside this list.
    virtual void Append(const T& element) = 0;
    virtual std::uint32_t GetCount() const = 0;
    virtual T* At(std::uint32_t index) = 0;
    virtual const T* At(std::uint32_t index) const = 0;
    virtual T* GetAt(std::uint32_t index) = 0;
    virtual const T* GetAt(std::uint32_t index) const = 0;
    // Visits every element from first to last.
    virtual void ForEach(zoruVectorVisitor<T>& visitor) = 0;
    // Appends copies of `source`'s elements one at a time through its own operations, after
    // clearing this list unless `keep` is set. A list appended to itself copies the elements it
    // held when the call began.
    virtual void AppendFrom(const IzoruVector& source, bool keep) = 0;

  protected:
    // Lists are destroyed by the module that owns them, never through this interface.
    virtual ~IzoruVector() = default;
};

namespace zoru_vector_detail {

[[noreturn]] inline void ThrowTooLong() {
    throw std::length_error("vector<T> too long");
}

[[noreturn]] inline void ThrowBadSubscript() {
    throw std::out_of_range("invalid vector<T> subscript");
}

// The operations of the list and of the wrapper, over the vector that `Self::Storage` names.
template <typename T, typename Self>
class Operations : public IzoruVector<T> {
  public:
    void Clear() override { Items().clear(); }

    void Reserve(std::uint32_t count) override {
        if (count <= Items().capacity()) {
            return;
        }
        if (count > kMaxCount) {
            ThrowTooLong();
        }
        Items().reserve(count);
    }

    void Append(const T& element) override {
        if (Items().size() >= kMaxCount) {
            ThrowTooLong();
        }
        Items().push_back(element);  // safe for an element of the list itself
    }

    std::uint32_t GetCount() const override { return static_cast<std::uint32_t>(Items().size()); }

    T* At(std::uint32_t index) override {
        CheckIndex(index);
        return Items().data() + index;
    }
    const T* At(std::uint32_t index) const override {
        CheckIndex(index);
        return Items().data() + index;
    }
    T* GetAt(std::uint32_t index) override { return Items().data() + index; }
    const T* GetAt(std::uint32_t index) const override { return Items().data() + index; }

    void ForEach(zoruVectorVisitor<T>& visitor) override {
        for (T& element : Items()) {
            visitor.Visit(&element);
        }
    }

    void AppendFrom(const IzoruVector<T>& source, bool keep) override {
        if (!keep) {
            this->Clear();
        }
        if (&source == this) {
            const std::uint32_t count = source.GetCount();
            for (std::uint32_t i = 0; i < count; ++i) {
                this->Append(*source.GetAt(i));
            }
            return;
        }
        // The source's count is asked again before every step, as its owner may expect.
        for (std::uint32_t i = 0; i < source.GetCount(); ++i) {
            this->Append(*source.GetAt(i));
        }
    }

  private:
    static constexpr std::size_t kMaxCount = std::min<std::size_t>(
        std::vector<T>().max_size(), std::numeric_limits<std::uint32_t>::max() / sizeof(T));

    void CheckIndex(std::uint32_t index) const {
        if (index >= Items().size()) {
            ThrowBadSubscript();
        }
    }
    std::vector<T>& Items() { return static_cast<Self&>(*this).Storage(); }
    const std::vector<T>& Items() const { return static_cast<const Self&>(*this).Storage(); }
};

}  // namespace zoru_vector_detail

template <typename T>
class zoruVector : public zoru_vector_detail::Operations<T, zoruVector<T>>, public std::vector<T> {
  public:
    using std::vector<T>::vector;

  private:
    friend class zoru_vector_detail::Operations<T, zoruVector<T>>;
    std::vector<T>& Storage() { return *this; }
    const std::vector<T>& Storage() const { return *this; }
};

// The same operations on a vector owned elsewhere, which must outlive the wrapper.
template <typename T, typename Container = std::vector<T>>
class zoruVectorWrapper
    : public zoru_vector_detail::Operations<T, zoruVectorWrapper<T, Container>> {
  public:
    explicit zoruVectorWrapper(Container& items) : items_(&items) {}

  private:
    friend class zoru_vector_detail::Operations<T, zoruVectorWrapper<T, Container>>;
    std::vector<T>& Storage() { return *items_; }
    const std::vector<T>& Storage() const { return *items_; }

    Container* items_;
};

}  // namespace base
