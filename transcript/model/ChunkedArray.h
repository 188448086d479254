// An array with the framework array's interface over chunked storage (std::deque): adding at
// either end never moves the elements already there, so a track of a million strokes or a
// transcript of ten thousand pages grows at the same cost as a small one; an insert in the
// middle moves only the elements on its shorter side.
#pragma once

#include "afx.h"

#include <deque>
#include <utility>

template <class TYPE>
class CTessChunkedArray
{
public:
    CTessChunkedArray() = default;
    CTessChunkedArray(const CTessChunkedArray&) = default;
    CTessChunkedArray& operator=(const CTessChunkedArray&) = default;
    CTessChunkedArray(CTessChunkedArray&&) noexcept = default;
    CTessChunkedArray& operator=(CTessChunkedArray&&) noexcept = default;
    // From the framework array the readers fill.
    CTessChunkedArray& operator=(CArray<TYPE, const TYPE&>&& other)
    {
        m_v.clear();
        for (TYPE& x : other)
            m_v.push_back(std::move(x));
        other.RemoveAll();
        return *this;
    }

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_v.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_v.empty(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    void SetSize(INT_PTR nNewSize, INT_PTR /*nGrowBy*/ = -1)
    {
        if (nNewSize < 0)
            AfxThrowInvalidArgException();
        m_v.resize(static_cast<std::size_t>(nNewSize));
    }
    void FreeExtra() { m_v.shrink_to_fit(); }
    void RemoveAll() { m_v.clear(); }

    const TYPE& GetAt(INT_PTR nIndex) const { return m_v[Check(nIndex)]; }
    TYPE& GetAt(INT_PTR nIndex) { return m_v[Check(nIndex)]; }
    void SetAt(INT_PTR nIndex, const TYPE& newElement) { m_v[Check(nIndex)] = newElement; }
    const TYPE& ElementAt(INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& ElementAt(INT_PTR nIndex) { return GetAt(nIndex); }
    const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return GetAt(nIndex); }

    void SetAtGrow(INT_PTR nIndex, const TYPE& newElement)
    {
        if (nIndex < 0)
            AfxThrowInvalidArgException();
        if (nIndex >= GetSize())
            m_v.resize(static_cast<std::size_t>(nIndex) + 1);
        m_v[static_cast<std::size_t>(nIndex)] = newElement;
    }
    INT_PTR Add(const TYPE& newElement)
    {
        m_v.push_back(newElement);
        return GetSize() - 1;
    }
    INT_PTR Add(TYPE&& newElement)
    {
        m_v.push_back(std::move(newElement));
        return GetSize() - 1;
    }
    template <class Array>
    INT_PTR Append(const Array& src)
    {
        const INT_PTR old = GetSize();
        for (const TYPE& x : src)
            m_v.push_back(x);
        return old;
    }

    void InsertAt(INT_PTR nIndex, const TYPE& newElement, INT_PTR nCount = 1)
    {
        if (nIndex < 0 || nCount < 0)
            AfxThrowInvalidArgException();
        TYPE value(newElement);  // newElement may refer into this array
        if (nIndex >= GetSize())
            m_v.resize(static_cast<std::size_t>(nIndex));
        if (nCount == 1)
            m_v.insert(m_v.begin() + nIndex, std::move(value));
        else
            m_v.insert(m_v.begin() + nIndex, static_cast<std::size_t>(nCount), value);
    }
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1)
    {
        if (nIndex < 0 || nCount < 0 || nIndex + nCount > GetSize())
            AfxThrowInvalidArgException();
        m_v.erase(m_v.begin() + nIndex, m_v.begin() + nIndex + nCount);
    }

    auto begin() { return m_v.begin(); }
    auto end() { return m_v.end(); }
    auto begin() const { return m_v.begin(); }
    auto end() const { return m_v.end(); }

private:
    std::size_t Check(INT_PTR nIndex) const
    {
        if (nIndex < 0 || nIndex >= GetSize())
            AfxThrowInvalidArgException();
        return static_cast<std::size_t>(nIndex);
    }
    std::deque<TYPE> m_v;
};
