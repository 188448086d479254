#pragma once
// Row predicates and sort orders for dynaset recordsets. Values are always passed to the
// engine as bound parameters; field names are checked against the table's definition.
#include "afx.h"
#include "dao/olevariant.h"

#include <memory>
#include <vector>

class CDaoFilter {
public:
    enum Kind { kAll, kCompare, kLike, kIsNull, kNotNull, kBitsSet, kBitsClear, kAnd, kOr, kNot };

    CDaoFilter() = default;  // every row

    // op is one of "=", "<>", "<", "<=", ">", ">=".
    static CDaoFilter Compare(LPCTSTR lpszField, LPCTSTR lpszOp, const COleVariant& value);
    static CDaoFilter Equal(LPCTSTR lpszField, const COleVariant& value) { return Compare(lpszField, "=", value); }
    static CDaoFilter Between(LPCTSTR lpszField, const COleVariant& low, const COleVariant& high);
    // Pattern with the wildcards * (any run), ? (one character), # (one digit), [abc], [!abc],
    // [a-z]; letters match without case.
    static CDaoFilter Like(LPCTSTR lpszField, LPCTSTR lpszPattern);
    static CDaoFilter IsNull(LPCTSTR lpszField);
    static CDaoFilter IsNotNull(LPCTSTR lpszField);
    // Every bit of nMask set (or clear) in the field's integer value.
    static CDaoFilter BitsSet(LPCTSTR lpszField, long nMask);
    static CDaoFilter BitsClear(LPCTSTR lpszField, long nMask);

    CDaoFilter operator&&(const CDaoFilter& other) const;
    CDaoFilter operator||(const CDaoFilter& other) const;
    CDaoFilter operator!() const;

    BOOL IsEmpty() const { return m_node == nullptr; }

    struct Node {
        Kind kind = kAll;
        CString field;
        CString op;
        COleVariant value;
        std::shared_ptr<const Node> left, right;
    };
    const Node* GetNode() const { return m_node.get(); }

private:
    explicit CDaoFilter(std::shared_ptr<const Node> node) : m_node(std::move(node)) {}
    std::shared_ptr<const Node> m_node;
};

class CDaoSort {
public:
    CDaoSort() = default;
    CDaoSort& Add(LPCTSTR lpszField, BOOL bDescending = FALSE) {
        m_keys.push_back({CString(lpszField), bDescending != FALSE});
        return *this;
    }
    void RemoveAll() { m_keys.clear(); }
    BOOL IsEmpty() const { return m_keys.empty(); }
    struct Key {
        CString field;
        bool descending;
    };
    const std::vector<Key>& GetKeys() const { return m_keys; }

private:
    std::vector<Key> m_keys;
};
