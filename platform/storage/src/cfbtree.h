#pragma once
// The in-memory tree of a compound file, element names, and the conversion of a tree to and
// from the bytes of an OLE2 compound file.
#include "afx.h"

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessstg {

struct Node;
using NodePtr = std::shared_ptr<Node>;

// One element: a stream (its bytes) or a storage (its elements by folded name).
struct Node {
    bool bStorage = false;
    std::u16string name;  // as created or read, case kept
    std::vector<BYTE> data;
    std::map<std::u16string, NodePtr> children;
    BYTE clsid[16] = {};
    int nOpen = 0;           // stream objects open on it
    bool bDetached = false;  // destroyed or reverted: its open streams answer STG_E_REVERTED
};

// A copy of the element and everything under it (open counts not copied).
NodePtr DeepCopy(const Node& node);
// Marks the element and everything under it as detached.
void Detach(Node& node);

// The name as UTF-16; FALSE (with the reason) when it is empty, longer than 31 characters or
// holds "/", "\", ":" or "!".
BOOL NameFromText(LPCTSTR psz, std::u16string& name, CString& reason);
// The name in Windows-1252 ('?' for a character outside it).
CString NameToText(const std::u16string& name);
// The key under which names compare: upper case.
std::u16string FoldName(const std::u16string& name);

// Reads a compound file. STG_E_INVALIDHEADER or STG_E_DOCFILECORRUPT (and the reason) when the
// bytes are not a sound compound file.
HRESULT ReadCompoundFile(const std::vector<BYTE>& bytes, NodePtr& root, CString& reason);
// The bytes of the compound file that holds the tree.
HRESULT WriteCompoundFile(const Node& root, std::vector<BYTE>& bytes, CString& reason);

// What the structure check found in one storage: its elements as the file lists them.
struct OutlineEntry {
    std::u16string name;
    bool bStorage = false;
    ULONGLONG size = 0;
    std::list<OutlineEntry> children;
};
// Checks the header, the allocation tables, every sector chain and the directory tree of a
// compound file against its length before anything is read from it; fills the root's outline.
BOOL CheckCompoundFile(const BYTE* p, std::size_t n, OutlineEntry& root, CString& reason, HRESULT& hr);

}  // namespace tessstg
