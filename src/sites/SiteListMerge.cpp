#include "sites/SiteListMerge.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace sitelist {

namespace {

// One entry in the editor form.
QString entryText(const SiteEntry& e)
{
    return siteList::editorEntry(e);
}

using Key = std::pair<QString, QString>;

// Which entry of b each entry of a stands for (-1: none; null slots pair with nothing).
// A site keeps its picture field for life: the editor carries it through unchanged and the Add
// Website window names every picture file afresh, so entries with different picture fields are
// never one site. Sites may share one (the built-in sites restored twice, hand-made lists);
// among those, entries pair in this order:
// 1. whole entries alike;
// 2. the same address or the same name, held by one entry on each side, where the other of the
//    two does not point to another entry;
// 3. position among those left.
// Where b holds more entries of a kind than a, which of them a dropped cannot be told: those
// `keep` marks pair first, so that a site is not lost on a guess (empty: none preferred).
std::vector<int> pairSites(const std::vector<const SiteEntry*>& a, const std::vector<const SiteEntry*>& b,
                           const std::vector<bool>& keep)
{
    std::vector<int> aToB(a.size(), -1);
    std::vector<bool> taken(b.size(), false);
    auto link = [&](int i, int j) {
        aToB[size_t(i)] = j;
        taken[size_t(j)] = true;
    };
    using Groups = QHash<Key, std::vector<int>>;
    auto freeGroups = [&](auto key, Groups& as, Groups& bs) {
        as.clear();
        bs.clear();
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] && aToB[i] < 0)
                as[key(*a[i])].push_back(int(i));
        for (size_t j = 0; j < b.size(); ++j)
            if (b[j] && !taken[j])
                bs[key(*b[j])].push_back(int(j));
    };
    // Pairs the free entries of each kind in order.
    auto pairInOrder = [&](auto key) {
        Groups as, bs;
        freeGroups(key, as, bs);
        for (auto it = as.cbegin(); it != as.cend(); ++it) {
            const auto found = bs.constFind(it.key());
            if (found == bs.cend())
                continue;
            const std::vector<int>& ai = *it;
            std::vector<int> bi = *found;
            if (bi.size() > ai.size()) {
                std::stable_partition(bi.begin(), bi.end(), [&](int j) { return keep.empty() || keep[size_t(j)]; });
                bi.resize(ai.size());
                std::sort(bi.begin(), bi.end());
            }
            for (size_t k = 0; k < std::min(ai.size(), bi.size()); ++k)
                link(ai[k], bi[k]);
        }
    };

    pairInOrder([](const SiteEntry& e) { return Key(entryText(e), QString()); });

    const auto byUrl = [](const SiteEntry& e) { return Key(e.pictureSpec, e.url); };
    const auto byName = [](const SiteEntry& e) { return Key(e.pictureSpec, e.name); };
    for (bool paired = true; paired;) {
        paired = false;
        Groups aUrl, bUrl, aName, bName;
        freeGroups(byUrl, aUrl, bUrl);
        freeGroups(byName, aName, bName);
        // The entry of the other side that e's address or name points to, where each is held by
        // e alone on its side and by one entry on the other: -1 for none, -2 where the two point
        // to different entries.
        auto pointee = [&](const SiteEntry& e, const Groups& mineUrl, const Groups& mineName, const Groups& otherUrl,
                           const Groups& otherName) {
            auto one = [](const Key& key, const Groups& mine, const Groups& other) {
                const auto o = other.constFind(key);
                return o != other.cend() && o->size() == 1 && mine.value(key).size() == 1 ? o->front() : -1;
            };
            const int byAddress = one(byUrl(e), mineUrl, otherUrl);
            const int named = one(byName(e), mineName, otherName);
            if (byAddress >= 0 && named >= 0 && byAddress != named)
                return -2;
            return byAddress >= 0 ? byAddress : named;
        };
        std::vector<std::pair<int, int>> found;
        for (size_t i = 0; i < a.size(); ++i) {
            if (!a[i] || aToB[i] >= 0)
                continue;
            const int j = pointee(*a[i], aUrl, aName, bUrl, bName);
            if (j >= 0 && pointee(*b[size_t(j)], bUrl, bName, aUrl, aName) == int(i))
                found.emplace_back(int(i), j);
        }
        for (const auto& [i, j] : found)
            link(i, j);
        paired = !found.empty();
    }

    pairInOrder([](const SiteEntry& e) { return Key(e.pictureSpec, QString()); });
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
    // Where it cannot be told which of equal sites the other side dropped, the ones the editor
    // kept pair first.
    std::vector<bool> keptHere(nb, false);
    for (size_t b = 0; b < nb; ++b)
        keptHere[b] = baseOurs[b] >= 0;
    const std::vector<int> theirsBase = pairSites(tp, bp, keptHere);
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
    const std::vector<int> oursTheirs = pairSites(oursNew, theirsNew, {});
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
