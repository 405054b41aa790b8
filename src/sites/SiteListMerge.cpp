#include "sites/SiteListMerge.h"

#include <QHash>

#include <algorithm>
#include <deque>

namespace sitelist {

namespace {

// One entry in the editor form.
QString entryText(const SiteEntry& e)
{
    return siteList::editorEntry(e);
}

// A site keeps its picture field for life: the editor carries it through unchanged and the Add
// Website window names every picture file afresh. So the picture field tells which stored entry is which
// site of the list read before, whatever else was changed (name, address, switches, place, or
// the whole list emptied to "None" and refilled). The built-in sites' picture fields ("Local,...") may
// repeat: equal fields pair in list order, an unchanged entry with its unchanged copy first.
// Returns, for each entry of a, the entry of b it pairs with (-1 for none); null slots pair with
// nothing.
std::vector<int> pairBySpec(const std::vector<const SiteEntry*>& a, const std::vector<const SiteEntry*>& b)
{
    std::vector<int> aToB(a.size(), -1);
    std::vector<bool> taken(b.size(), false);
    for (const bool whole : {true, false}) {
        auto key = [whole](const SiteEntry& e) { return whole ? entryText(e) : e.pictureSpec; };
        QHash<QString, std::deque<int>> free;
        for (size_t j = 0; j < b.size(); ++j)
            if (b[j] && !taken[j])
                free[key(*b[j])].push_back(int(j));
        for (size_t i = 0; i < a.size(); ++i) {
            if (!a[i] || aToB[i] >= 0)
                continue;
            const auto it = free.find(key(*a[i]));
            if (it == free.end() || it->empty())
                continue;
            aToB[i] = it->front();
            it->pop_front();
            taken[size_t(aToB[i])] = true;
        }
    }
    return aToB;
}

// Field by field: the editor's value where it differs from the one read, else the stored one.
SiteEntry mergeFields(const SiteEntry& base, const SiteEntry& ours, const SiteEntry& theirs)
{
    SiteEntry m = theirs;
    auto pick = [&](auto field) {
        if (ours.*field != base.*field)
            m.*field = ours.*field;
    };
    pick(&SiteEntry::name);
    pick(&SiteEntry::url);
    pick(&SiteEntry::sameDir);
    pick(&SiteEntry::parentDirs);
    pick(&SiteEntry::parallelDirs);
    pick(&SiteEntry::subDirs);
    pick(&SiteEntry::subDomains);
    pick(&SiteEntry::pictureSpec);
    pick(&SiteEntry::popups);
    m.hasPopups = true;
    return m;
}

} // namespace

bool sameFields(const SiteEntry& a, const SiteEntry& b)
{
    return a.name == b.name && a.url == b.url && a.sameDir == b.sameDir && a.parentDirs == b.parentDirs
        && a.parallelDirs == b.parallelDirs && a.subDirs == b.subDirs && a.subDomains == b.subDomains
        && a.pictureSpec == b.pictureSpec && a.popups == b.popups;
}

std::vector<Merged> merge(const SiteSlots& base, const std::vector<Row>& ours, const SiteSlots& theirs)
{
    const size_t nb = base.size();
    const size_t no = ours.size();
    const size_t nt = theirs.size();

    // Ours to base: each row knows the slot it was read from.
    std::vector<int> baseOurs(nb, -1);
    std::vector<int> oursBase(no, -1);
    for (size_t i = 0; i < no; ++i) {
        const int b = ours[i].base;
        if (b >= 0 && size_t(b) < nb && base[size_t(b)] && baseOurs[size_t(b)] < 0) {
            baseOurs[size_t(b)] = int(i);
            oursBase[i] = b;
        }
    }

    // Theirs to base, by identity.
    std::vector<const SiteEntry*> bp(nb, nullptr);
    std::vector<const SiteEntry*> tp(nt, nullptr);
    for (size_t b = 0; b < nb; ++b)
        if (base[b])
            bp[b] = &*base[b];
    for (size_t t = 0; t < nt; ++t)
        if (theirs[t])
            tp[t] = &*theirs[t];
    const std::vector<int> theirsBase = pairBySpec(tp, bp);
    std::vector<int> baseTheirs(nb, -1);
    for (size_t t = 0; t < nt; ++t)
        if (theirsBase[t] >= 0)
            baseTheirs[size_t(theirsBase[t])] = int(t);

    // A site both sides added (the built-in sites restored on both) is kept once.
    std::vector<const SiteEntry*> oursNew(no, nullptr);
    std::vector<const SiteEntry*> theirsNew(nt, nullptr);
    for (size_t i = 0; i < no; ++i)
        if (oursBase[i] < 0)
            oursNew[i] = &ours[i].entry;
    for (size_t t = 0; t < nt; ++t)
        if (tp[t] && theirsBase[t] < 0)
            theirsNew[t] = tp[t];
    const std::vector<int> oursTheirs = pairBySpec(oursNew, theirsNew);
    std::vector<bool> theirsPaired(nt, false);
    for (size_t i = 0; i < no; ++i)
        if (oursTheirs[i] >= 0)
            theirsPaired[size_t(oursTheirs[i])] = true;

    std::vector<Merged> items;
    items.reserve(no + nt);
    bool reordered = false;   // has the editor reordered the sites both sides kept?
    int lastBase = -1;
    for (size_t i = 0; i < no; ++i) {
        const int b = oursBase[i];
        if (b < 0) {
            items.push_back({ours[i].entry, int(i), oursTheirs[i]});
            continue;
        }
        const int t = baseTheirs[size_t(b)];
        if (t < 0)
            continue;   // removed elsewhere
        items.push_back({mergeFields(*base[size_t(b)], ours[i].entry, *tp[size_t(t)]), int(i), t});
        reordered = reordered || b < lastBase;
        lastBase = b;
    }
    for (size_t t = 0; t < nt; ++t)
        if (theirsNew[t] && !theirsPaired[t])
            items.push_back({*tp[t], -1, int(t)});

    // Order: the side whose order holds lays the sites it has; a site only the other side has
    // goes before its nearest follower on that side, or at the end when it has none (sites are
    // added at the end, so sites both sides added end the list).
    auto first = [reordered](const Merged& m) { return reordered ? m.ours : m.theirs; };
    auto second = [reordered](const Merged& m) { return reordered ? m.theirs : m.ours; };
    const int n = int(items.size());
    std::vector<int> laid;
    for (int k = 0; k < n; ++k)
        if (first(items[size_t(k)]) >= 0)
            laid.push_back(k);
    std::sort(laid.begin(), laid.end(), [&](int x, int y) { return first(items[size_t(x)]) < first(items[size_t(y)]); });

    std::vector<int> bySecond(reordered ? nt : no, -1);
    for (int k = 0; k < n; ++k)
        if (second(items[size_t(k)]) >= 0)
            bySecond[size_t(second(items[size_t(k)]))] = k;
    std::vector<int> anchor(size_t(n), -1);   // the laid site it goes before; -1: the end
    std::vector<std::vector<int>> before(size_t(n) + 1);   // per laid site, and the end last
    int follower = -1;
    for (auto it = bySecond.rbegin(); it != bySecond.rend(); ++it) {
        const int k = *it;
        if (k < 0)
            continue;
        if (first(items[size_t(k)]) < 0) {
            anchor[size_t(k)] = follower < 0 || first(items[size_t(follower)]) >= 0 ? follower : anchor[size_t(follower)];
            before[anchor[size_t(k)] < 0 ? size_t(n) : size_t(anchor[size_t(k)])].push_back(k);
        }
        follower = k;
    }
    std::vector<int> order;
    order.reserve(size_t(n));
    auto takeBefore = [&](size_t at) {
        // Gathered from the end: reversed back to the side's order.
        order.insert(order.end(), before[at].rbegin(), before[at].rend());
    };
    for (const int k : laid) {
        takeBefore(size_t(k));
        order.push_back(k);
    }
    takeBefore(size_t(n));

    std::vector<Merged> out;
    out.reserve(items.size());
    for (const int k : order)
        out.push_back(std::move(items[size_t(k)]));
    return out;
}

QString editorText(const std::vector<Merged>& merged)
{
    std::vector<SiteEntry> entries;
    entries.reserve(merged.size());
    for (const Merged& m : merged)
        entries.push_back(m.entry);
    return siteList::editorText(entries);
}

} // namespace sitelist
