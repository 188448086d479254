/*
 * Wraps std::vector as CArray and std::map as CMap, and builds CList from its own linked nodes.
 * Lists and maps are walked with a POSITION, which is the address of a node or map entry in opaque
 * form: take the start position, then call the Next method until the position becomes null. A null
 * POSITION handed to a method that needs an element throws, but a stale one is not detected, so a
 * position must not be used after its element is removed. Containers of pointers never delete what
 * the pointers refer to.
 */
#pragma once
// Growable arrays, lists and maps with the framework's interfaces. An array index out of range
// throws CInvalidArgException; InsertAt past the end grows the array with default elements.
#include "afx/cobject.h"
#include "afx/cstring.h"
#include "afx/exceptions.h"

#include <list>
#include <map>
#include <vector>

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;
    CArray(const CArray&) = default;
    CArray& operator=(const CArray&) = default;
    CArray(CArray&&) noexcept = default;
    CArray& operator=(CArray&&) noexcept = default;
    ~CArray() override = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_v.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_v.empty(); }
    // Gives -1 for an empty array, so a loop up to and including this bound runs zero times.
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    // Growing adds value-initialised elements (0 for numbers, null for pointers) and shrinking
    // drops the tail. The growth step is accepted for the interface and ignored.
    void SetSize(INT_PTR nNewSize, INT_PTR /*nGrowBy*/ = -1) {
        if (nNewSize < 0) AfxThrowInvalidArgException();
        m_v.resize(static_cast<std::size_t>(nNewSize));
    }
    void FreeExtra() { m_v.shrink_to_fit(); }
    // Keeps the allocated capacity for reuse; FreeExtra asks for it to be given back.
    void RemoveAll() { m_v.clear(); }

    const TYPE& GetAt(INT_PTR nIndex) const { return m_v[Check(nIndex)]; }
    TYPE& GetAt(INT_PTR nIndex) { return m_v[Check(nIndex)]; }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_v[Check(nIndex)] = newElement; }
    const TYPE& ElementAt(INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& ElementAt(INT_PTR nIndex) { return GetAt(nIndex); }
    const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return GetAt(nIndex); }
    // The pointer holds only until the array next reallocates, as Add, SetSize or InsertAt may
    // cause.
    const TYPE* GetData() const { return m_v.data(); }
    TYPE* GetData() { return m_v.data(); }

    // With 2 elements, SetAtGrow(5, x) resizes to 6: indexes 2 to 4 hold default elements and x is
    // at 5.
    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement) {
        if (nIndex < 0) AfxThrowInvalidArgException();
        if (nIndex >= GetSize()) m_v.resize(static_cast<std::size_t>(nIndex) + 1);
        m_v[static_cast<std::size_t>(nIndex)] = newElement;
    }
    INT_PTR Add(ARG_TYPE newElement) {
        m_v.push_back(newElement);
        return GetSize() - 1;
    }
    // Returns the former size, which is the index of the first element appended.
    INT_PTR Append(const CArray& src) {
        const INT_PTR old = GetSize();
        m_v.insert(m_v.end(), src.m_v.begin(), src.m_v.end());
        return old;
    }
    void Copy(const CArray& src) { m_v = src.m_v; }

    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1) {
        if (nIndex < 0 || nCount < 0) AfxThrowInvalidArgException();
        TYPE value(newElement);  // newElement may refer into this array
        // With 2 elements, inserting at 4 first grows the array to 4, so that begin() + 4 is a
        // valid place and the new element lands at index 4.
        if (nIndex >= GetSize()) m_v.resize(static_cast<std::size_t>(nIndex));
        m_v.insert(m_v.begin() + nIndex, static_cast<std::size_t>(nCount), value);
    }
    void InsertAt(INT_PTR nStartIndex, const CArray* pNewArray) {
        if (!pNewArray || nStartIndex < 0) AfxThrowInvalidArgException();
        // The copy lets an array be inserted into itself, since the resize and the insert would
        // invalidate iterators into it.
        std::vector<TYPE> copy(pNewArray->m_v);
        if (nStartIndex >= GetSize()) m_v.resize(static_cast<std::size_t>(nStartIndex));
        m_v.insert(m_v.begin() + nStartIndex, copy.begin(), copy.end());
    }
    // The whole range must lie inside the array, otherwise nothing is removed and the call throws.
    // A count of 0 is accepted even at the index just past the end.
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1) {
        if (nIndex < 0 || nCount < 0 || nIndex + nCount > GetSize()) AfxThrowInvalidArgException();
        m_v.erase(m_v.begin() + nIndex, m_v.begin() + nIndex + nCount);
    }

    // Iteration for C++ code of our own.
    auto begin() { return m_v.begin(); }
    auto end() { return m_v.end(); }
    auto begin() const { return m_v.begin(); }
    auto end() const { return m_v.end(); }

protected:
    // Tests the signed value before the cast, because a negative index would turn into a huge
    // unsigned one.
    std::size_t Check(INT_PTR nIndex) const {
        if (nIndex < 0 || nIndex >= GetSize()) AfxThrowInvalidArgException();
        return static_cast<std::size_t>(nIndex);
    }
    std::vector<TYPE> m_v;
};

using CByteArray = CArray<BYTE, BYTE>;
using CWordArray = CArray<WORD, WORD>;
using CDWordArray = CArray<DWORD, DWORD>;
using CUIntArray = CArray<UINT, UINT>;
using CPtrArray = CArray<void*, void*>;
using CObArray = CArray<CObject*, CObject*>;

class CStringArray : public CArray<CString, const CString&> {
public:
    using CArray<CString, const CString&>::Add;
    // Declaring this overload would hide the inherited Add, which the using declaration above
    // keeps available.
    INT_PTR Add(const char* psz) { return CArray<CString, const CString&>::Add(CString(psz)); }
    // Stored as a count then each string.
    void Serialize(CArchive& ar) override;
};

// Doubly linked list addressed by POSITION.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
    struct Node {
        Node* prev;
        Node* next;
        TYPE data;
    };

public:
    CList() = default;
    CList(const CList& o) { for (Node* n = o.m_head; n; n = n->next) AddTail(n->data); }
    CList& operator=(const CList& o) {
        // Without this test a self-assignment would empty the list before copying from it.
        if (this != &o) {
            RemoveAll();
            for (Node* n = o.m_head; n; n = n->next) AddTail(n->data);
        }
        return *this;
    }
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0; }

    // Throws on an empty list, as do GetTail, RemoveHead and RemoveTail, so test IsEmpty first.
    TYPE& GetHead() { return NonEmpty(m_head)->data; }
    const TYPE& GetHead() const { return NonEmpty(m_head)->data; }
    TYPE& GetTail() { return NonEmpty(m_tail)->data; }
    const TYPE& GetTail() const { return NonEmpty(m_tail)->data; }

    TYPE RemoveHead() {
        Node* n = NonEmpty(m_head);
        // The value is copied out first because Unlink deletes the node.
        TYPE v = n->data;
        Unlink(n);
        return v;
    }
    TYPE RemoveTail() {
        Node* n = NonEmpty(m_tail);
        TYPE v = n->data;
        Unlink(n);
        return v;
    }
    POSITION AddHead(ARG_TYPE v) { return InsertNode(nullptr, m_head, v); }
    POSITION AddTail(ARG_TYPE v) { return InsertNode(m_tail, nullptr, v); }
    void AddTail(const CList* pNewList) { for (Node* n = pNewList->m_head; n; n = n->next) AddTail(n->data); }
    void RemoveAll() {
        while (m_head) Unlink(m_head);
    }

    // Null for an empty list, so a walk that tests the position ends before it starts.
    POSITION GetHeadPosition() const { return ToPos(m_head); }
    POSITION GetTailPosition() const { return ToPos(m_tail); }
    // Returns the element at the position and moves the position on, to null after the last one.
    // Since the position has already moved, the element just returned may be removed through a
    // copy of its position saved before the call.
    TYPE& GetNext(POSITION& rPosition) {
        Node* n = FromPos(rPosition);
        rPosition = ToPos(n->next);
        return n->data;
    }
    const TYPE& GetNext(POSITION& rPosition) const {
        Node* n = FromPos(rPosition);
        rPosition = ToPos(n->next);
        return n->data;
    }
    TYPE& GetPrev(POSITION& rPosition) {
        Node* n = FromPos(rPosition);
        rPosition = ToPos(n->prev);
        return n->data;
    }
    TYPE& GetAt(POSITION position) { return FromPos(position)->data; }
    const TYPE& GetAt(POSITION position) const { return FromPos(position)->data; }
    void SetAt(POSITION pos, ARG_TYPE v) { FromPos(pos)->data = v; }
    void RemoveAt(POSITION position) { Unlink(FromPos(position)); }
    // A null position means the front of the list here and the end of the list in InsertAfter.
    POSITION InsertBefore(POSITION position, ARG_TYPE v) {
        if (!position) return AddHead(v);
        Node* n = FromPos(position);
        return InsertNode(n->prev, n, v);
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE v) {
        if (!position) return AddTail(v);
        Node* n = FromPos(position);
        return InsertNode(n, n->next, v);
    }
    // The search begins behind startAfter, so passing the last hit back finds the next equal
    // element. It compares with == and visits the nodes one by one.
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const {
        Node* n = startAfter ? FromPos(startAfter)->next : m_head;
        for (; n; n = n->next)
            if (n->data == searchValue) return ToPos(n);
        return nullptr;
    }
    // Counts nodes from the head, so the cost grows with the index; out of range gives null
    // instead of an exception.
    POSITION FindIndex(INT_PTR nIndex) const {
        if (nIndex < 0 || nIndex >= m_count) return nullptr;
        Node* n = m_head;
        while (nIndex--) n = n->next;
        return ToPos(n);
    }

private:
    static POSITION ToPos(Node* n) { return reinterpret_cast<POSITION>(n); }
    // The one null check for every method that takes a position to an existing element.
    static Node* FromPos(POSITION p) {
        if (!p) AfxThrowInvalidArgException();
        return reinterpret_cast<Node*>(p);
    }
    static Node* NonEmpty(Node* n) {
        if (!n) AfxThrowInvalidArgException();
        return n;
    }
    // A null neighbour stands for an end of the list, in which case m_head or m_tail is set
    // instead of a node's link. In an empty list both are null, so the new node becomes head and
    // tail at once.
    POSITION InsertNode(Node* before, Node* after, ARG_TYPE v) {
        Node* n = new Node{before, after, TYPE(v)};
        (before ? before->next : m_head) = n;
        (after ? after->prev : m_tail) = n;
        ++m_count;
        return ToPos(n);
    }
    // Joins the two neighbours before the node is deleted. For the only node both ends become
    // null, which is what ends the loop in RemoveAll.
    void Unlink(Node* n) {
        (n->prev ? n->prev->next : m_head) = n->next;
        (n->next ? n->next->prev : m_tail) = n->prev;
        delete n;
        --m_count;
    }
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    INT_PTR m_count = 0;
};

using CPtrList = CList<void*, void*>;
using CObList = CList<CObject*, CObject*>;
using CStringList = CList<CString, const CString&>;

// Keyed map. Iteration (GetStartPosition/GetNextAssoc) visits keys in ascending order.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
    using Map = std::map<KEY, VALUE>;

public:
    INT_PTR GetCount() const { return static_cast<INT_PTR>(m_map.size()); }
    INT_PTR GetSize() const { return GetCount(); }
    BOOL IsEmpty() const { return m_map.empty(); }
    // When the key is missing, rValue keeps what it held before.
    BOOL Lookup(ARG_KEY key, VALUE& rValue) const {
        auto it = m_map.find(KEY(key));
        if (it == m_map.end()) return FALSE;
        rValue = it->second;
        return TRUE;
    }
    // The pointer leads to the stored value itself and stays valid while other keys are added or
    // removed, since std::map does not move its entries.
    VALUE* PLookup(ARG_KEY key) {
        auto it = m_map.find(KEY(key));
        return it == m_map.end() ? nullptr : &it->second;
    }
    // A missing key is added with a value-initialised value, even if the caller only reads; Lookup
    // and PLookup leave the map unchanged.
    VALUE& operator[](ARG_KEY key) { return m_map[KEY(key)]; }
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { m_map[KEY(key)] = newValue; }
    BOOL RemoveKey(ARG_KEY key) { return m_map.erase(KEY(key)) ? TRUE : FALSE; }
    void RemoveAll() { m_map.clear(); }
    // Does nothing, as the ordered map has no hash table to size.
    void InitHashTable(UINT, BOOL = TRUE) {}

    POSITION GetStartPosition() const { return m_map.empty() ? nullptr : ToPos(&*m_map.begin()); }
    // The next position is worked out before returning, so the entry just delivered may be removed
    // during a walk, but removing the one after it leaves the position stale.
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const {
        if (!rNextPosition) AfxThrowInvalidArgException();
        auto* entry = reinterpret_cast<const typename Map::value_type*>(rNextPosition);
        rKey = entry->first;
        rValue = entry->second;
        // An entry's address cannot be turned back into an iterator, so the entry is found again
        // by its key, at logarithmic cost per step.
        auto it = m_map.find(entry->first);
        ++it;
        rNextPosition = it == m_map.end() ? nullptr : ToPos(&*it);
    }

    auto begin() const { return m_map.begin(); }
    auto end() const { return m_map.end(); }

private:
    static POSITION ToPos(const typename Map::value_type* e) {
        // The const is cast away only to fit the POSITION type; GetNextAssoc puts it back before
        // reading.
        return reinterpret_cast<POSITION>(const_cast<typename Map::value_type*>(e));
    }
    // KEY needs operator<, which decides both the order of a walk and which keys count as equal.
    Map m_map;
};

using CMapStringToString = CMap<CString, const char*, CString, const char*>;
using CMapStringToPtr = CMap<CString, const char*, void*, void*>;
using CMapStringToOb = CMap<CString, const char*, CObject*, CObject*>;
using CMapWordToPtr = CMap<WORD, WORD, void*, void*>;
using CMapPtrToPtr = CMap<void*, void*, void*, void*>;
