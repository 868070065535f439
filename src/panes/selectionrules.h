#pragma once

#include <QList>
#include <algorithm>

// Selection rules shared by both panes. Items are matched by their id; a selection keeps the
// order in which its members were added.
namespace selectionrules {

// none: a plain click. toggle: Command (Ctrl) held. extend: Shift held.
enum class ClickModifier
{
    none,
    toggle,
    extend
};

template <typename Item> qsizetype indexOfId(const QList<Item> &items, const Item &item)
{
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const Item &other) { return other.id == item.id; });
    return found == items.end() ? -1 : qsizetype(found - items.begin());
}

template <typename Item, typename Id> bool containsId(const QList<Item> &items, const Id &id)
{
    return std::any_of(items.begin(), items.end(),
                       [&](const Item &item) { return item.id == id; });
}

// Each item once, where its id first appears.
template <typename Item> QList<Item> withoutRepeats(const QList<Item> &items)
{
    QList<Item> unique;
    for (const Item &item : items) {
        if (indexOfId(unique, item) < 0)
            unique.append(item);
    }
    return unique;
}

// The selection after a click on an item of the listing. Shift extends from the first member
// of the selection to the clicked item; when either is not listed the selection stays.
template <typename Item>
QList<Item> selectionAfterClick(const QList<Item> &selection, const QList<Item> &listed,
                                const Item &clicked, ClickModifier modifier)
{
    if (modifier == ClickModifier::toggle) {
        QList<Item> result = selection;
        const qsizetype at = indexOfId(result, clicked);
        if (at >= 0)
            result.removeAt(at);
        else
            result.append(clicked);
        return result;
    }
    if (modifier == ClickModifier::extend && !selection.isEmpty()) {
        const qsizetype anchor = indexOfId(listed, selection.first());
        const qsizetype target = indexOfId(listed, clicked);
        if (anchor < 0 || target < 0)
            return selection;
        return listed.mid(std::min(anchor, target), std::abs(anchor - target) + 1);
    }
    return {clicked};
}

// The members still listed, as the new listing holds them (with its ids), in selection order.
// same tells whether a member and a listed item are the same thing across two listings.
template <typename Item, typename Same>
QList<Item> stillListed(const QList<Item> &selection, const QList<Item> &listed, Same same)
{
    QList<Item> kept;
    for (const Item &member : selection) {
        const auto found = std::find_if(listed.begin(), listed.end(),
                                        [&](const Item &item) { return same(member, item); });
        if (found != listed.end())
            kept.append(*found);
    }
    return kept;
}

// What a context-menu command on a row acts on: the selection when the row belongs to it,
// otherwise the row alone.
template <typename Item> QList<Item> commandTargets(const QList<Item> &selection, const Item &row)
{
    return indexOfId(selection, row) >= 0 ? selection : QList<Item>{row};
}

} // namespace selectionrules
