// Ids of the records in a document's lists.
#pragma once

#include "afx.h"

#include <algorithm>
#include <climits>
#include <set>

// The id a new record gets: one more than the largest id in the list, 0 for an empty list.
// In a list kept in order of addition that is the last record's id plus 1; a list that was
// sorted or holds records read from a file can never hand out an id twice. When the largest id
// is INT_MAX (only a damaged file holds one) the smallest unused id from 0 is given instead.
template <class TYPE, class ARG_TYPE, class GetId>
int TessNextRecordID(const CArray<TYPE, ARG_TYPE>& list, GetId getId)
{
    long long next = 0;
    for (const TYPE& record : list)
        next = std::max(next, static_cast<long long>(getId(record)) + 1);
    if (next <= INT_MAX)
        return static_cast<int>(next);
    std::set<int> used;
    for (const TYPE& record : list)
        used.insert(static_cast<int>(getId(record)));
    int id = 0;
    while (used.count(id))
        ++id;
    return id;
}
