#pragma once
// The parent's editor of a user's allowed-site list: one row per site (name, address, five page
// rules, the hidden picture spec, the pop-up rule). Names and addresses are edited in place,
// rule cells through a small True/False panel laid over the clicked cell; rows are dragged,
// removed and the built-in sites appended. A finished in-place edit and Apply store the list.
#include "kidmode/modKidBrowser.h"
#include "sites/SiteListMerge.h"

#include <QFontMetrics>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmSites : public QWidget {
    Q_OBJECT
public:
    // The single instance, created (and opened) on first use.
    static frmSites* instance();
    static frmSites* existing() { return s_instance; }
    // Built hidden with the texts its opening sets; never the instance, and it reads no site
    // list (so it never stores one).
    static std::unique_ptr<frmSites> buildHidden();

    // ---- controls (objectName = member name; rbTrue members carry ctlIndex)
    QTreeWidget* lstWebsites = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdRemove = nullptr;
    QPushButton* cmdRemove1 = nullptr;
    QPushButton* cmdDefaults = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QWidget* Canvas1 = nullptr;   // the True/False panel
    QRadioButton* rbTrue[2] = {};

    // The rule cell the panel was last opened on.
    int iRow = 0;
    int iCol = 0;

    static constexpr int kColumns = 9;
    static constexpr int kPictureColumn = 7;

    void InitColumns();
    // Stores the rows as the user's site list ("None" for no row): the editor's changes since it
    // read the list, merged into the list as stored now (one store transaction); the rows then
    // show what was stored.
    void SaveWebsites();

    // ---- handlers
    bool lstWebsites_CellClick(int row, int column);
    void lstWebsites_CellTextChange(int row, int column);
    bool lstWebsites_MouseDown(int x, int y);
    bool Event_MouseDown(int x, int y);
    void rbTrue_Action(int index);
    void cmdAdd_Action();
    void cmdRemove_Action();
    void cmdRemove1_Action();
    void cmdDefaults_Action();
    void cmdOK_Action();
    void cmdCancel_Action();

    // Moves the selected rows, whole and in their order, to stand before row before (counted
    // in the list as it is now; the row count for the end). What a drop of dragged rows does.
    void moveSelectedRows(int before);

    // The user whose list this editor shows and stores; none when the store could not say.
    const std::optional<QString>& user() const { return m_user; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    explicit frmSites(bool open = true);
    void createControls();
    void Event_Open();
    // The texts, the title naming user among them.
    void openingTexts(const std::optional<QString>& user);
    // The columns' designed widths, widened where a heading would not read whole.
    void fitColumns();
    // Makes the window, when it opens, wide enough for every heading to read whole.
    void fitWidthToHeadings();
    // The width a column needs to show its heading whole (0 for a hidden column).
    int headingWidth(int column) const;
    // The narrowest width in which text, wrapped at its spaces, takes at most two lines.
    static int twoLineWidth(const QFontMetrics& fm, const QString& text);
    void hidePanel();
    // base: the slot of the list last read or written that the row stands for; -1 for a row
    // added here.
    void appendRow(const siteList::SiteEntry& e, bool popupsGiven, int base);
    void setRowTexts(QTreeWidgetItem* item, const siteList::SiteEntry& e, bool popupsGiven);
    // The rows as sites, each with the slot it was read from; items gets the rows' items.
    std::vector<sitelist::Row> currentRows(QList<QTreeWidgetItem*>& items) const;
    // Changes stored meanwhile (by another copy of the program or the Add Website window) join
    // the rows, which keep the edits not yet stored.
    void takeStoredChanges();
    // Shows a merge of the rows (ours, with their items) as the rows. stored: the merge is
    // what is stored now, so each row stands for its own slot of it.
    void showMerged(const std::vector<sitelist::Merged>& merged, const std::vector<sitelist::Row>& ours,
                    const QList<QTreeWidgetItem*>& items, bool stored);
    QString switchCaption(bool on) const;
    bool cellIsOn(const QString& text) const;

    // Read with the list, in one state of the store; the editor stores the list it read under
    // the name it read it under.
    std::optional<QString> m_user;
    QString m_known;             // the stored list as this editor last read or wrote it: the merge base
    QTreeWidgetItem* m_editItem = nullptr;
    int m_editColumn = -1;
    static inline QPointer<frmSites> s_instance;
};
