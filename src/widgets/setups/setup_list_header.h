// The top of a page that lists setups: its heading and, in a row 100 high, the search field,
// the car and track filter menus (the catalogue's filter entries, with their icons) and the
// sort menu. Holds what the four are set to; the page filters again on filtersChanged() and
// sorts again on sortChanged().
#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class UiState;

class SetupListHeader : public QWidget {
    Q_OBJECT
public:
    SetupListHeader(UiState &ui, const QString &heading, QWidget *parent = nullptr);

    const QString &searchText() const { return searchText_; }
    const QString &carFilter() const { return carFilter_; }
    const QString &trackFilter() const { return trackFilter_; }
    const QString &sortBy() const { return sortBy_; }

    QLabel *heading() const { return heading_; }
    QLineEdit *searchField() const { return search_; }
    QComboBox *carMenu() const { return carMenu_; }
    QComboBox *trackMenu() const { return trackMenu_; }
    QToolButton *sortButton() const { return sortButton_; }
    // Says, beside the heading, that the list shown is not the service's own.
    QLabel *offlineNote() const { return offlineNote_; }
    // Shows `text` there; "" hides it.
    void setOfflineNote(const QString &text);

    // A pick without a value counts as "any"; each emits filtersChanged().
    void pickCar(const QString &value);
    void pickTrack(const QString &value);
    // "shared", "installed" or "name"; a pick without a value gives "installed". Emits
    // sortChanged().
    void pickSort(const QString &value);
    // Empties the search field and sets both filters to "any"; emits filtersChanged() once.
    void clearFilters();
    // Whether the search text or a filter narrows the list.
    bool isFiltering() const;
    // Sets the car filter to the preferred car when the settings say to filter for it.
    // Emits nothing: the page filters when it is ready to.
    void usePreferredCar();
    // Fills the filter menus again from the catalogue's filter entries.
    void fillFilterMenus();

    static constexpr int kRowHeight = 100;

signals:
    // The search text or a filter changed.
    void filtersChanged();
    void sortChanged();

private:
    QWidget *buildSortButton();

    UiState &ui_;
    QString searchText_;
    QString carFilter_;
    QString trackFilter_;
    QString sortBy_;

    QLabel *heading_;
    QLabel *offlineNote_;
    QLineEdit *search_;
    QComboBox *carMenu_;
    QComboBox *trackMenu_;
    QToolButton *sortButton_;
    QMenu *sortMenu_;
};
