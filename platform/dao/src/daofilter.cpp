/*
 * Builds filter conditions as trees of shared nodes; nothing is evaluated or turned into SQL here.
 * The static functions make leaves that hold a field, an operator and a value, and the operators
 * join existing trees under a new node without copying them. A filter with no node stands for
 * every row, and the operators keep to that meaning.
 */
#include "dao/daofilter.h"

namespace {

std::shared_ptr<CDaoFilter::Node> MakeNode(CDaoFilter::Kind k, LPCTSTR field) {
    auto n = std::make_shared<CDaoFilter::Node>();
    n->kind = k;
    n->field = field ? field : "";
    return n;
}

}  // namespace

CDaoFilter CDaoFilter::Compare(LPCTSTR lpszField, LPCTSTR lpszOp, const COleVariant& value) {
    auto n = MakeNode(kCompare, lpszField);
    n->op = lpszOp ? lpszOp : "";
    n->value = value;
    return CDaoFilter(n);
}

CDaoFilter CDaoFilter::Between(LPCTSTR lpszField, const COleVariant& low, const COleVariant& high) {
    // Both ends are included: a range of 10 to 20 becomes an And node over ">= 10" and "<= 20".
    return Compare(lpszField, ">=", low) && Compare(lpszField, "<=", high);
}

CDaoFilter CDaoFilter::Like(LPCTSTR lpszField, LPCTSTR lpszPattern) {
    auto n = MakeNode(kLike, lpszField);
    n->value = COleVariant(lpszPattern ? lpszPattern : "");
    return CDaoFilter(n);
}

CDaoFilter CDaoFilter::IsNull(LPCTSTR lpszField) { return CDaoFilter(MakeNode(kIsNull, lpszField)); }
CDaoFilter CDaoFilter::IsNotNull(LPCTSTR lpszField) { return CDaoFilter(MakeNode(kNotNull, lpszField)); }

CDaoFilter CDaoFilter::BitsSet(LPCTSTR lpszField, long nMask) {
    auto n = MakeNode(kBitsSet, lpszField);
    n->value = COleVariant(nMask);
    return CDaoFilter(n);
}

CDaoFilter CDaoFilter::BitsClear(LPCTSTR lpszField, long nMask) {
    auto n = MakeNode(kBitsClear, lpszField);
    n->value = COleVariant(nMask);
    return CDaoFilter(n);
}

CDaoFilter CDaoFilter::operator&&(const CDaoFilter& other) const {
    // An empty filter restricts nothing, so And returns the other side unchanged.
    if (!m_node) return other;
    if (!other.m_node) return *this;
    auto n = MakeNode(kAnd, nullptr);
    n->left = m_node;
    n->right = other.m_node;
    return CDaoFilter(n);
}

CDaoFilter CDaoFilter::operator||(const CDaoFilter& other) const {
    // If either side lets every row through, so does the Or, hence the result is empty and the
    // other side's condition is dropped.
    if (!m_node || !other.m_node) return CDaoFilter();
    auto n = MakeNode(kOr, nullptr);
    n->left = m_node;
    n->right = other.m_node;
    return CDaoFilter(n);
}

CDaoFilter CDaoFilter::operator!() const {
    auto n = MakeNode(kNot, nullptr);
    // Negating the empty filter must match no row. Without the kAll node the Not would have no
    // operand to negate.
    n->left = m_node ? m_node : MakeNode(kAll, nullptr);
    return CDaoFilter(n);
}
