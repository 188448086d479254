// An array with the framework array's interface over chunked storage: fixed chunks of kChunk
// elements that never move once made, and a small table of chunks. Adding at the end never
// moves the elements already there, so a track of a million strokes or a transcript of ten
// thousand pages grows at the same cost as a small one (the table of chunks, a thousandth of
// the elements, is all that is ever copied). An insert or removal in the middle moves the
// elements after it, as an array does.
#pragma once

#include "afx.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

template <class TYPE, std::size_t kChunk = 512>
class CTessChunkedArray
{
public:
    CTessChunkedArray() = default;
    CTessChunkedArray(const CTessChunkedArray& other) { Append(other); }
    CTessChunkedArray& operator=(const CTessChunkedArray& other)
    {
        if (this != &other)
        {
            RemoveAll();
            Append(other);
        }
        return *this;
    }
    CTessChunkedArray(CTessChunkedArray&& other) noexcept
        : m_chunks(std::move(other.m_chunks)), m_nSize(std::exchange(other.m_nSize, 0))
    {
    }
    CTessChunkedArray& operator=(CTessChunkedArray&& other) noexcept
    {
        if (this != &other)
        {
            m_chunks = std::move(other.m_chunks);
            m_nSize = std::exchange(other.m_nSize, 0);
        }
        return *this;
    }
    // From the framework array the readers fill.
    CTessChunkedArray& operator=(CArray<TYPE, const TYPE&>&& other)
    {
        RemoveAll();
        for (TYPE& x : other)
            Add(std::move(x));
        other.RemoveAll();
        return *this;
    }

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_nSize); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_nSize == 0; }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    void SetSize(INT_PTR nNewSize, INT_PTR /*nGrowBy*/ = -1)
    {
        if (nNewSize < 0)
            AfxThrowInvalidArgException();
        while (GetSize() < nNewSize)
            Add(TYPE());
        while (GetSize() > nNewSize)
            PopBack();
    }
    // Chunked storage keeps no room to give back beyond part of its last chunk.
    void FreeExtra() {}
    void RemoveAll()
    {
        m_chunks.clear();
        m_nSize = 0;
    }

    const TYPE& GetAt(INT_PTR nIndex) const { return At(Check(nIndex)); }
    TYPE& GetAt(INT_PTR nIndex) { return At(Check(nIndex)); }
    void SetAt(INT_PTR nIndex, const TYPE& newElement) { At(Check(nIndex)) = newElement; }
    const TYPE& ElementAt(INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& ElementAt(INT_PTR nIndex) { return GetAt(nIndex); }
    const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return GetAt(nIndex); }

    void SetAtGrow(INT_PTR nIndex, const TYPE& newElement)
    {
        if (nIndex < 0)
            AfxThrowInvalidArgException();
        if (nIndex >= GetSize())
            SetSize(nIndex + 1);
        At(static_cast<std::size_t>(nIndex)) = newElement;
    }
    INT_PTR Add(const TYPE& newElement)
    {
        TYPE copy(newElement);  // newElement may refer into this array
        return Add(std::move(copy));
    }
    INT_PTR Add(TYPE&& newElement)
    {
        if (m_chunks.empty() || m_chunks.back()->size() == kChunk)
        {
            m_chunks.push_back(std::make_unique<std::vector<TYPE>>());
            m_chunks.back()->reserve(kChunk);
        }
        m_chunks.back()->push_back(std::move(newElement));
        return static_cast<INT_PTR>(m_nSize++);
    }
    template <class Array>
    INT_PTR Append(const Array& src)
    {
        const INT_PTR old = GetSize();
        for (const TYPE& x : src)
            Add(TYPE(x));
        return old;
    }

    void InsertAt(INT_PTR nIndex, const TYPE& newElement, INT_PTR nCount = 1)
    {
        if (nIndex < 0 || nCount < 0)
            AfxThrowInvalidArgException();
        TYPE value(newElement);  // newElement may refer into this array
        if (nIndex >= GetSize())
            SetSize(nIndex);
        const std::size_t at = static_cast<std::size_t>(nIndex), n = static_cast<std::size_t>(nCount);
        for (std::size_t i = 0; i < n; ++i)
            Add(TYPE());
        for (std::size_t i = m_nSize; i-- > at + n;)
            At(i) = std::move(At(i - n));
        for (std::size_t i = 0; i < n; ++i)
            At(at + i) = value;
    }
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1)
    {
        if (nIndex < 0 || nCount < 0 || nIndex + nCount > GetSize())
            AfxThrowInvalidArgException();
        const std::size_t at = static_cast<std::size_t>(nIndex), n = static_cast<std::size_t>(nCount);
        for (std::size_t i = at; i + n < m_nSize; ++i)
            At(i) = std::move(At(i + n));
        for (std::size_t i = 0; i < n; ++i)
            PopBack();
    }

    template <class Owner, class Value>
    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TYPE;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;
        Iterator(Owner* pOwner, std::size_t n) : m_pOwner(pOwner), m_n(n) {}
        reference operator*() const { return m_pOwner->At(m_n); }
        pointer operator->() const { return &m_pOwner->At(m_n); }
        Iterator& operator++()
        {
            ++m_n;
            return *this;
        }
        bool operator==(const Iterator& o) const { return m_n == o.m_n; }
        bool operator!=(const Iterator& o) const { return m_n != o.m_n; }

    private:
        Owner* m_pOwner;
        std::size_t m_n;
    };
    auto begin() { return Iterator<CTessChunkedArray, TYPE>(this, 0); }
    auto end() { return Iterator<CTessChunkedArray, TYPE>(this, m_nSize); }
    auto begin() const { return Iterator<const CTessChunkedArray, const TYPE>(this, 0); }
    auto end() const { return Iterator<const CTessChunkedArray, const TYPE>(this, m_nSize); }

private:
    std::size_t Check(INT_PTR nIndex) const
    {
        if (nIndex < 0 || nIndex >= GetSize())
            AfxThrowInvalidArgException();
        return static_cast<std::size_t>(nIndex);
    }
    TYPE& At(std::size_t n) { return (*m_chunks[n / kChunk])[n % kChunk]; }
    const TYPE& At(std::size_t n) const { return (*m_chunks[n / kChunk])[n % kChunk]; }
    void PopBack()
    {
        m_chunks.back()->pop_back();
        if (m_chunks.back()->empty())
            m_chunks.pop_back();
        --m_nSize;
    }

    std::vector<std::unique_ptr<std::vector<TYPE>>> m_chunks;
    std::size_t m_nSize = 0;
};
