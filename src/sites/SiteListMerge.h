#pragma once
// Three-way merge of a user's site list: the list as the editor read it (base), the editor's
// rows (ours) and the list as it is stored now (theirs), which another copy of the program or
// the Add Website window may have changed meanwhile.
#include "kidmode/SiteList.h"

#include <QString>

#include <optional>
#include <vector>

namespace sitelist {

using siteList::SiteEntry;
using SiteSlots = std::vector<std::optional<SiteEntry>>;

// One editor row: the site as the row shows it and the base slot it was read from (-1: added
// in the editor).
struct Row {
    SiteEntry entry;
    int base = -1;
};

// One site of the merged list, with the editor row (ours) and the stored entry (theirs) it
// stands for; -1 where it has none.
struct Merged {
    SiteEntry entry;
    int ours = -1;
    int theirs = -1;
};

// The editor's own changes against base (adds, removals, edits, order) made on theirs:
// - a site neither side removed keeps, field by field, the editor's value where the editor
//   changed the field, else the stored one;
// - a site removed on either side is gone, also when the other side edited it (a removed site
//   must not be allowed again behind the parent's back);
// - sites added on either side are kept;
// - when the editor reordered the sites both sides kept, its order holds, else the stored one;
//   a site only one side has goes after its neighbour on that side.
// This holds also where sites share a picture field: the stored entries are told apart by what
// else they hold, and where it cannot be told which of alike sites the other side removed, a
// site the editor kept stays.
// Damaged slots are no sites: they are dropped.
std::vector<Merged> merge(const SiteSlots& base, const std::vector<Row>& ours, const SiteSlots& theirs);

// The site list text of the merged sites in the editor form (siteList::editorText).
QString editorText(const std::vector<Merged>& merged);

// Same nine fields (the picture spec included), popups compared by value.
bool sameFields(const SiteEntry& a, const SiteEntry& b);

} // namespace sitelist
