#include "sites/frmSites.h"
#include "foundation/PrefKeys.h"

#include "localization/modLanguages.h"
#include "platform/Seams.h"
#include "sites/SiteFields.h"
#include "sites/frmAdd.h"
#include "kidmode/SiteList.h"
#include "kidmode/modDefaults.h"
#include "foundation/modUsefulFunctions.h"
#include "foundation/modVaultmere.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

using modLanguages::getCaption;

namespace {

constexpr int kPanelHeight = 40;

// Name and address editors take no list delimiter.
class SiteCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* field = qobject_cast<QLineEdit*>(editor))
            sitefields::keepDelimitersOut(field);
        return editor;
    }
};

// Rows dragged within the list move whole to where they are dropped; nothing else is dropped.
class SiteListView : public QTreeWidget {
public:
    explicit SiteListView(frmSites* owner) : QTreeWidget(owner), m_owner(owner) {}

protected:
    void dropEvent(QDropEvent* e) override
    {
        if (e->source() != this) {
            e->ignore();
            return;
        }
        const QPoint at = e->position().toPoint();
        const QModelIndex index = indexAt(at);
        int before = topLevelItemCount();
        if (index.isValid()) {
            const QRect r = visualRect(index);
            before = at.y() > r.center().y() ? index.row() + 1 : index.row();
        }
        m_owner->moveSelectedRows(before);
        // Copy, not move: the drag must not remove the source rows again.
        e->setDropAction(Qt::CopyAction);
        e->accept();
    }

private:
    frmSites* m_owner;
};

// The slot of the list last read or written that a row stands for (-1 or none: added here).
constexpr int kBaseRole = Qt::UserRole;

bool isSwitchColumn(int column)
{
    return column >= 2 && column < frmSites::kColumns && column != frmSites::kPictureColumn;
}

QTreeWidgetItem* newRowItem()
{
    auto* item = new QTreeWidgetItem;
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsEditable);
    return item;
}

} // namespace

frmSites* frmSites::instance()
{
    if (!s_instance)
        new frmSites;
    return s_instance;
}

std::unique_ptr<frmSites> frmSites::buildHidden()
{
    return std::unique_ptr<frmSites>(new frmSites(false));
}

frmSites::frmSites(bool open)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                           | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    if (open) {
        s_instance = this;
        setAttribute(Qt::WA_DeleteOnClose);
    }
    setObjectName(QStringLiteral("frmSites"));
    setWindowTitle(QStringLiteral("Manage Sites"));
    setMinimumSize(750, 200);
    resize(750, 400);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    createControls();
    if (open)
        Event_Open();
    else
        openingTexts(modVaultmere::readCurrentUser());
}

void frmSites::createControls()
{
    auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(QLatin1String(text), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    cmdAdd = button("cmdAdd", "Add");
    cmdRemove = button("cmdRemove", "Remove");
    cmdRemove1 = button("cmdRemove1", "Remove All");
    cmdDefaults = button("cmdDefaults", "Restore Defaults");
    cmdDefaults->setMinimumWidth(268);
    cmdOK = button("cmdOK", "Apply");
    cmdCancel = button("cmdCancel", "Close");

    lstWebsites = new SiteListView(this);
    lstWebsites->setObjectName(QStringLiteral("lstWebsites"));
    lstWebsites->setColumnCount(kColumns);
    lstWebsites->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("URL"), QStringLiteral("Same Dir"),
                                  QStringLiteral("Parent Dirs"), QStringLiteral("Parallel Dirs"),
                                  QStringLiteral("Sub Dirs"), QStringLiteral("Sub Domains"), QStringLiteral("Image"),
                                  QStringLiteral("Popups")});
    lstWebsites->setRootIsDecorated(false);
    lstWebsites->setItemsExpandable(false);
    lstWebsites->setUniformRowHeights(true);
    lstWebsites->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstWebsites->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole rows move between rows; an item takes no drop, so no row lands inside another.
    lstWebsites->setDragDropMode(QAbstractItemView::InternalMove);
    lstWebsites->setDefaultDropAction(Qt::MoveAction);
    lstWebsites->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstWebsites->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lstWebsites->header()->setStretchLastSection(false);
    lstWebsites->header()->setSectionResizeMode(QHeaderView::Interactive);
    lstWebsites->header()->setSectionsMovable(false);
    // A heading longer than its column's share goes on to a second line rather than being cut.
    lstWebsites->header()->setDefaultAlignment(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter) | Qt::Alignment(Qt::TextWordWrap));
    lstWebsites->header()->setTextElideMode(Qt::ElideNone);
    lstWebsites->setItemDelegate(new SiteCellDelegate(lstWebsites));
    lstWebsites->setColumnHidden(kPictureColumn, true);
    lstWebsites->viewport()->installEventFilter(this);

    Canvas1 = new QWidget(this);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setAutoFillBackground(true);
    Canvas1->resize(118, kPanelHeight);
    static const char* const radioTexts[2] = {"True", "False"};
    for (int i = 0; i < 2; ++i) {
        rbTrue[i] = new QRadioButton(QLatin1String(radioTexts[i]), Canvas1);
        rbTrue[i]->setObjectName(QStringLiteral("rbTrue"));
        rbTrue[i]->setProperty("ctlIndex", i);
        rbTrue[i]->setGeometry(0, 20 * i, 118, 20);
        connect(rbTrue[i], &QRadioButton::clicked, this, [this, i] { rbTrue_Action(i); });
    }
    Canvas1->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(cmdAdd);
    top->addWidget(cmdRemove);
    top->addWidget(cmdRemove1);
    top->addStretch(1);
    top->addWidget(cmdDefaults);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(cmdOK);
    bottom->addWidget(cmdCancel);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 12, 20, 12);
    outer->addLayout(top);
    outer->addWidget(lstWebsites, 1);
    outer->addLayout(bottom);

    connect(lstWebsites, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        // A click that extends the selection only selects.
        if (QApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
            return;
        lstWebsites_CellClick(lstWebsites->indexOfTopLevelItem(item), column);
    });
    connect(lstWebsites, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (item == m_editItem && column == m_editColumn)
            lstWebsites_CellTextChange(lstWebsites->indexOfTopLevelItem(item), column);
    });
    connect(lstWebsites->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        m_editItem = nullptr;
        m_editColumn = -1;
    });
    connect(cmdAdd, &QPushButton::clicked, this, &frmSites::cmdAdd_Action);
    connect(cmdRemove, &QPushButton::clicked, this, &frmSites::cmdRemove_Action);
    connect(cmdRemove1, &QPushButton::clicked, this, &frmSites::cmdRemove1_Action);
    connect(cmdDefaults, &QPushButton::clicked, this, &frmSites::cmdDefaults_Action);
    connect(cmdOK, &QPushButton::clicked, this, &frmSites::cmdOK_Action);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSites::cmdCancel_Action);
}

void frmSites::openingTexts(const std::optional<QString>& user)
{
    modUsefulFunctions::AdjustButtons(this);
    modLanguages::translateForm(this, QStringLiteral("FRMSITES"));
    m_user = user;
    setWindowTitle(getCaption(QStringLiteral("MSG_SITES")) + QStringLiteral(" | ") + getCaption(QStringLiteral("MSG_USER"))
                   + QStringLiteral(": ") + user.value_or(QString()));
    InitColumns();
    fitWidthToHeadings();
}

void frmSites::Event_Open()
{
    // The stored list, not the loaded one: a site whose picture did not load is still a site.
    // The user and the list come from one state of the store.
    std::optional<QString> user;
    std::optional<QString> list;
    {
        modVaultmere::PrefsSnapshot read;
        user = read.user();
        list = read.userValue(prefKeys::SiteList, modDefaults::strDefaultWebsites);
    }
    if (!list)
        user.reset();
    openingTexts(user);
    if (!user) {
        // Whose list it is, or what it holds, is not known: nothing is shown to edit or stored.
        for (QWidget* control : {static_cast<QWidget*>(lstWebsites), static_cast<QWidget*>(cmdAdd),
                                 static_cast<QWidget*>(cmdRemove), static_cast<QWidget*>(cmdRemove1),
                                 static_cast<QWidget*>(cmdDefaults), static_cast<QWidget*>(cmdOK)})
            control->setEnabled(false);
        fitColumns();
        platform::messageBox(getCaption(QStringLiteral("MSG_PREFSNOTREAD")), platform::MsgButtons::Ok, this);
        return;
    }
    m_known = *list;
    const auto entries = siteList::parse(m_known);
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i])
            appendRow(*entries[i], true, int(i));
    fitColumns();
}

void frmSites::InitColumns()
{
    QTreeWidgetItem* head = lstWebsites->headerItem();
    for (int c = 0; c < 7; ++c)
        head->setText(c, getCaption(QStringLiteral("MSG_SETTINGS0%1").arg(c + 1)));
    head->setText(8, getCaption(QStringLiteral("MSG_SETTINGS08")));
    // The whole heading also shows on hover (a column the user narrowed cuts it short).
    for (int c = 0; c < kColumns; ++c)
        head->setToolTip(c, head->text(c));

    // Each heading's size: the narrowest in which it reads whole on at most two lines, and the
    // two lines' height for all, so that the header row has room for them.
    QHeaderView* header = lstWebsites->header();
    header->ensurePolished();
    const QFontMetrics fm = header->fontMetrics();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int c = 0; c < kColumns; ++c)
        head->setData(c, Qt::SizeHintRole,
                      QSize(twoLineWidth(fm, head->text(c)) + 2 * margin, 2 * fm.lineSpacing() + 2 * margin));
}

int frmSites::twoLineWidth(const QFontMetrics& fm, const QString& text)
{
    // Wrapping fills the first line as far as it goes, so a width that holds the best split
    // at a space in two lines holds the whole text in two lines.
    int best = fm.horizontalAdvance(text);
    for (qsizetype at = text.indexOf(u' '); at >= 0; at = text.indexOf(u' ', at + 1))
        best = std::min(best, std::max(fm.horizontalAdvance(text.left(at).trimmed()),
                                       fm.horizontalAdvance(text.mid(at + 1).trimmed())));
    return best + 2; // rounding of the advances
}

QString frmSites::switchCaption(bool on) const
{
    return getCaption(on ? QStringLiteral("MSG_TRUE") : QStringLiteral("MSG_FALSE"));
}

bool frmSites::cellIsOn(const QString& text) const
{
    return text.compare(getCaption(QStringLiteral("MSG_TRUE")), Qt::CaseInsensitive) == 0;
}

void frmSites::appendRow(const siteList::SiteEntry& e, bool popupsGiven, int base)
{
    QTreeWidgetItem* item = newRowItem();
    setRowTexts(item, e, popupsGiven);
    item->setData(0, kBaseRole, base);
    lstWebsites->addTopLevelItem(item);
}

void frmSites::setRowTexts(QTreeWidgetItem* item, const siteList::SiteEntry& e, bool popupsGiven)
{
    item->setText(0, e.name);
    item->setText(1, e.url);
    item->setText(2, switchCaption(e.sameDir));
    item->setText(3, switchCaption(e.parentDirs));
    item->setText(4, switchCaption(e.parallelDirs));
    item->setText(5, switchCaption(e.subDirs));
    item->setText(6, switchCaption(e.subDomains));
    item->setText(kPictureColumn, e.pictureSpec);
    item->setText(8, popupsGiven ? switchCaption(e.popups) : QString());
}

int frmSites::headingWidth(int column) const
{
    return lstWebsites->isColumnHidden(column) ? 0 : lstWebsites->header()->sectionSizeHint(column);
}

void frmSites::fitWidthToHeadings()
{
    int columns = 0;
    for (int c = 0; c < kColumns; ++c)
        columns += headingWidth(c);
    const QMargins margins = layout()->contentsMargins();
    const int scrollBar = lstWebsites->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lstWebsites->verticalScrollBar());
    int needed = columns + 2 * lstWebsites->frameWidth() + scrollBar + margins.left() + margins.right();
    if (needed <= width())
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen)
        needed = std::min(needed, screen->availableGeometry().width());
    resize(std::max(needed, width()), height());
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
}

void frmSites::fitColumns()
{
    // The designed widths: 15 % of the list for the name, 20 % for the address and an equal
    // share of the rest for each rule.
    const int total = lstWebsites->viewport()->width();
    int widths[kColumns] = {};
    widths[0] = total * 15 / 100;
    widths[1] = total * 20 / 100;
    const int share = std::max(0, (total - widths[0] - widths[1]) / 6);
    for (int c = 2; c < kColumns; ++c)
        widths[c] = c == kPictureColumn ? 0 : share;

    // No column is narrower than its heading (translated headings are often longer than the
    // designed share); the columns with room to spare give it up, in proportion to their spare.
    int over = 0;
    int spare = 0;
    for (int c = 0; c < kColumns; ++c) {
        const int least = headingWidth(c);
        if (widths[c] < least) {
            over += least - widths[c];
            widths[c] = least;
        } else {
            spare += widths[c] - least;
        }
    }
    if (over > 0 && spare > 0) {
        const int give = std::min(over, spare);
        int given = 0;
        for (int c = 0; c < kColumns; ++c) {
            const int room = widths[c] - headingWidth(c);
            if (room <= 0)
                continue;
            const int part = int(qint64(give) * room / spare);
            widths[c] -= part;
            given += part;
        }
        // What rounding left over comes from the first columns with room.
        for (int c = 0; c < kColumns && given < give; ++c) {
            const int take = std::min(give - given, widths[c] - headingWidth(c));
            if (take > 0) {
                widths[c] -= take;
                given += take;
            }
        }
    }
    for (int c = 0; c < kColumns; ++c)
        if (c != kPictureColumn)
            lstWebsites->setColumnWidth(c, widths[c]);
}

void frmSites::hidePanel()
{
    Canvas1->hide();
}

bool frmSites::lstWebsites_CellClick(int row, int column)
{
    hidePanel();
    QTreeWidgetItem* item = lstWebsites->topLevelItem(row);
    if (!item)
        return false;
    if (column == 0 || column == 1) {
        m_editItem = item;
        m_editColumn = column;
        lstWebsites->editItem(item, column);
        return false;
    }
    if (!isSwitchColumn(column))
        return false;   // the picture spec is carried through, never edited
    iCol = column;
    iRow = row;
    // Over the cell as it is shown now, scrolled or not.
    const QRect cell = lstWebsites->visualRect(lstWebsites->model()->index(row, column));
    const QPoint at = lstWebsites->viewport()->mapTo(this, cell.topLeft());
    const bool on = cellIsOn(item->text(column));
    rbTrue[0]->setChecked(on);
    rbTrue[1]->setChecked(!on);
    Canvas1->setGeometry(at.x(), at.y(), lstWebsites->columnWidth(column), kPanelHeight);
    Canvas1->raise();
    Canvas1->show();
    return false;
}

void frmSites::lstWebsites_CellTextChange(int, int)
{
    SaveWebsites();
}

bool frmSites::lstWebsites_MouseDown(int, int)
{
    hidePanel();
    return false;
}

bool frmSites::Event_MouseDown(int, int)
{
    hidePanel();
    return false;
}

void frmSites::rbTrue_Action(int index)
{
    // The cell may have gone with a removal since the panel opened.
    if (QTreeWidgetItem* item = lstWebsites->topLevelItem(iRow); item && isSwitchColumn(iCol))
        item->setText(iCol, switchCaption(index == 0));
    hidePanel();
}

std::vector<sitelist::Row> frmSites::currentRows(QList<QTreeWidgetItem*>& items) const
{
    std::vector<sitelist::Row> rows;
    const int count = lstWebsites->topLevelItemCount();
    rows.reserve(size_t(count));
    items.clear();
    for (int r = 0; r < count; ++r) {
        QTreeWidgetItem* item = lstWebsites->topLevelItem(r);
        items << item;
        sitelist::Row row;
        row.entry.name = item->text(0);
        row.entry.url = item->text(1);
        row.entry.sameDir = cellIsOn(item->text(2));
        row.entry.parentDirs = cellIsOn(item->text(3));
        row.entry.parallelDirs = cellIsOn(item->text(4));
        row.entry.subDirs = cellIsOn(item->text(5));
        row.entry.subDomains = cellIsOn(item->text(6));
        row.entry.pictureSpec = item->text(kPictureColumn);
        row.entry.popups = cellIsOn(item->text(8));
        row.entry.hasPopups = true;
        const QVariant base = item->data(0, kBaseRole);
        row.base = base.isValid() ? base.toInt() : -1;
        rows.push_back(std::move(row));
    }
    return rows;
}

void frmSites::showMerged(const std::vector<sitelist::Merged>& merged, const std::vector<sitelist::Row>& ours,
                          const QList<QTreeWidgetItem*>& items, bool stored)
{
    // Rows changed from here are no edits of the parent: they store nothing by themselves.
    const QSignalBlocker quiet(lstWebsites);
    bool sameRows = merged.size() == size_t(items.size());
    for (size_t r = 0; sameRows && r < merged.size(); ++r)
        sameRows = merged[r].ours == int(r);
    if (!sameRows) {
        hidePanel();   // its cell may have moved or gone
        const int scroll = lstWebsites->verticalScrollBar()->value();
        const QList<QTreeWidgetItem*> selected = lstWebsites->selectedItems();
        lstWebsites->invisibleRootItem()->takeChildren();
        QList<QTreeWidgetItem*> rows;
        std::vector<bool> kept(size_t(items.size()), false);
        for (const sitelist::Merged& m : merged) {
            if (m.ours >= 0) {
                rows << items[m.ours];
                kept[size_t(m.ours)] = true;
            } else {
                rows << newRowItem();
            }
        }
        lstWebsites->addTopLevelItems(rows);
        for (QTreeWidgetItem* item : selected)
            if (item->treeWidget() == lstWebsites)
                item->setSelected(true);
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (kept[size_t(i)])
                continue;
            if (items[i] == m_editItem)
                m_editItem = nullptr;
            delete items[i];
        }
        lstWebsites->verticalScrollBar()->setValue(scroll);
    }
    for (size_t r = 0; r < merged.size(); ++r) {
        const sitelist::Merged& m = merged[r];
        QTreeWidgetItem* item = lstWebsites->topLevelItem(int(r));
        if (m.ours < 0 || !sitelist::sameFields(m.entry, ours[size_t(m.ours)].entry))
            setRowTexts(item, m.entry, true);
        item->setData(0, kBaseRole, stored ? int(r) : m.theirs);
    }
}

void frmSites::takeStoredChanges()
{
    if (!m_user)
        return;
    const auto read = modVaultmere::readPrefsData(*m_user + prefKeys::SiteList, modDefaults::strDefaultWebsites);
    // A store that cannot be read now changed nothing: its default list is no change of it.
    if (!read || *read == m_known)
        return;
    const QString& stored = *read;
    QList<QTreeWidgetItem*> items;
    const std::vector<sitelist::Row> ours = currentRows(items);
    const auto merged = sitelist::merge(siteList::parse(m_known), ours, siteList::parse(stored));
    m_known = stored;
    showMerged(merged, ours, items, false);
}

void frmSites::SaveWebsites()
{
    if (!m_user) {
        platform::messageBox(getCaption(QStringLiteral("MSG_SITESNOTSAVED")), platform::MsgButtons::Ok, this);
        return;
    }
    QList<QTreeWidgetItem*> items;
    const std::vector<sitelist::Row> ours = currentRows(items);
    const sitelist::SiteSlots base = siteList::parse(m_known);
    std::vector<sitelist::Merged> merged;
    // Read, merge and write in one transaction: a change another copy stores meanwhile waits.
    const QString stored = modVaultmere::updatePrefsData(
        *m_user + prefKeys::SiteList, modDefaults::strDefaultWebsites, [&](const QString& now) {
            merged = sitelist::merge(base, ours, siteList::parse(now));
            return sitelist::editorText(merged);
        });
    if (stored.isNull()) {
        // Nothing stored: the rows still hold the editor's changes against what it read, so
        // that Apply stores them when the store takes them again.
        platform::messageBox(getCaption(QStringLiteral("MSG_SITESNOTSAVED")), platform::MsgButtons::Ok, this);
        return;
    }
    m_known = stored;
    showMerged(merged, ours, items, true);
}

void frmSites::cmdDefaults_Action()
{
    for (const auto& entry : siteList::parse(modDefaults::strDefaultWebsites))
        if (entry)
            appendRow(*entry, entry->hasPopups, -1);
}

void frmSites::moveSelectedRows(int before)
{
    hidePanel();
    QList<QTreeWidgetItem*> moving;
    for (int r = lstWebsites->topLevelItemCount() - 1; r >= 0; --r) {
        if (lstWebsites->topLevelItem(r)->isSelected()) {
            if (r < before)
                --before;
            moving.prepend(lstWebsites->takeTopLevelItem(r));
        }
    }
    before = std::clamp(before, 0, lstWebsites->topLevelItemCount());
    lstWebsites->insertTopLevelItems(before, moving);
    for (QTreeWidgetItem* item : moving)
        item->setSelected(true);
}

void frmSites::cmdRemove_Action()
{
    hidePanel();
    for (int r = 0; r < lstWebsites->topLevelItemCount();) {
        if (lstWebsites->topLevelItem(r)->isSelected())
            delete lstWebsites->takeTopLevelItem(r);
        else
            ++r;
    }
}

void frmSites::cmdRemove1_Action()
{
    if (platform::messageBox(getCaption(QStringLiteral("MSG_DELETEALL")), platform::MsgButtons::OkCancel, this)
        != platform::MsgResult::Ok)
        return;
    hidePanel();
    lstWebsites->clear();
}

void frmSites::cmdAdd_Action()
{
    frmAdd* add = frmAdd::instance();
    add->show();
    add->raise();
    add->activateWindow();
    close();
}

void frmSites::cmdCancel_Action()
{
    close();
}

void frmSites::cmdOK_Action()
{
    SaveWebsites();
    siteList::reloadSitesAndHomePage();
}

bool frmSites::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == lstWebsites->viewport() && e->type() == QEvent::Resize)
        fitColumns();
    if (watched == lstWebsites->viewport() && e->type() == QEvent::MouseButtonPress) {
        const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
        lstWebsites_MouseDown(p.x(), p.y());
    }
    return QWidget::eventFilter(watched, e);
}

void frmSites::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    Event_MouseDown(p.x(), p.y());
    QWidget::mousePressEvent(e);
}

void frmSites::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    hidePanel();   // the cell under it has moved
}

bool frmSites::event(QEvent* e)
{
    // Sites added, changed or removed meanwhile (the Add Website window, another copy of the
    // program) show up when the editor is used again.
    if (e->type() == QEvent::WindowActivate && !m_known.isNull())
        takeStoredChanges();
    return QWidget::event(e);
}

void frmSites::closeEvent(QCloseEvent* e)
{
    // Closing ends this editor; the next use opens a new one even before this one is deleted.
    if (s_instance == this)
        s_instance.clear();
    e->accept();
}
