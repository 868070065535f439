/*
 * Checks the pure selection and display rules with plain integer rows and no disk: how a click
 * with each modifier changes a selection against a listing, which rows a command acts on, and how
 * attribute bits become the four-letter column.
 */
#include "panes/diskentrydisplay.h"
#include "panes/selectionrules.h"
#include "panetestsupport.h"

namespace {

using selectionrules::ClickModifier;

// A row carries only an id, so each selection below is written and compared as a list of ids.
struct Row
{
    int id;
};

QList<Row> rows(std::initializer_list<int> ids)
{
    QList<Row> list;
    for (int id : ids)
        list.append(Row{id});
    return list;
}

QList<int> ids(const QList<Row> &list)
{
    QList<int> result;
    for (const Row &row : list)
        result.append(row.id);
    return result;
}

TEST(SelectionRules, Clicks)
{
    const QList<Row> listed = rows({0, 1, 2, 3, 4});
    struct Case
    {
        QList<int> selection;
        int clicked;
        ClickModifier modifier;
        QList<int> result;
    };
    // An extended selection comes out in listing order whatever order the selection held, so {3,
    // 1} extended to 1 gives {1, 2, 3}. An empty selection extends to the clicked row alone, and a
    // selection whose row is not listed stays as it was.
    const Case cases[] = {
        {{1, 3}, 2, ClickModifier::none, {2}},
        {{1, 3}, 2, ClickModifier::toggle, {1, 3, 2}},
        {{1, 3}, 3, ClickModifier::toggle, {1}},
        {{3, 1}, 1, ClickModifier::extend, {1, 2, 3}},
        {{1}, 4, ClickModifier::extend, {1, 2, 3, 4}},
        {{4}, 0, ClickModifier::extend, {0, 1, 2, 3, 4}},
        {{}, 2, ClickModifier::extend, {2}},
        {{9}, 2, ClickModifier::extend, {9}},
    };
    for (const Case &c : cases) {
        QList<Row> selection;
        for (int id : c.selection)
            selection.append(Row{id});
        EXPECT_EQ(ids(selectionrules::selectionAfterClick(selection, listed, Row{c.clicked},
                                                          c.modifier)),
                  c.result);
    }
}

TEST(SelectionRules, CommandsActOnTheSelectionOnlyFromOneOfItsRows)
{
    const QList<Row> selection = rows({1, 2, 3});
    EXPECT_EQ(ids(selectionrules::commandTargets(selection, Row{2})), QList<int>({1, 2, 3}));
    EXPECT_EQ(ids(selectionrules::commandTargets(selection, Row{5})), QList<int>{5});
}

TEST(DiskEntryDisplay, AttributeLetters)
{
    // The cases show the lettered bits as 0x01, 0x02, 0x04 and 0x20; 0x18 has none of them set, so
    // it prints all dashes.
    const std::pair<std::uint8_t, QString> letters[] = {
        {0x00, "----"}, {0x21, "R--A"}, {0x27, "RHSA"}, {0x18, "----"}};
    for (const auto &[bits, text] : letters)
        EXPECT_EQ(diskentrydisplay::attrString(syntheticEntry("X", "", bits)), text);
}

} // namespace
