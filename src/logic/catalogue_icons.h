// The catalogue's pictures and filters: car icons from the service, shipped track images
// matched by name, and the car and track filter entries built from both. The catalogue's
// load and the MoTeC watch both use it. Holds the names met in this run and the entries;
// says when the entries changed.
#pragma once

#include "domain/motec_log.h"
#include "domain/setup.h"
#include "general/kept_copies.h"
#include "general/result.h"
#include "logic/filter_entry.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

class AccessHandler;
class AppContext;

// Names in the order they were first met, with a value each.
struct OrderedNames {
    QStringList keys;
    QHash<QString, QString> values;

    bool contains(const QString &key) const { return values.contains(key); }
    QString value(const QString &key) const { return values.value(key); }
    void insert(const QString &key, const QString &value)
    {
        if (!values.contains(key))
            keys.append(key);
        values.insert(key, value);
    }
};

class CatalogueIcons : public QObject {
    Q_OBJECT
public:
    CatalogueIcons(AppContext &context, AccessHandler &access);

    // Gives every record its car icon; asks the service once for each car not met before,
    // one request after the other. The answers are kept on disk: while the service cannot
    // be asked, the picture it last named for a car is shown.
    QCoro::Task<void> getCaricons(SetupList list);
    QCoro::Task<void> getCaricons(MotecLogList list);
    // Asks the service now, side by side, for the picture of every car of the list that
    // getCaricons would ask for, once per load; getCaricons then takes the replies in turn.
    void askAheadCarIcons(const SetupList &list);
    // Gives every record (the catalogue's merged list when absent) the shipped track image
    // that matches its track name best.
    QCoro::Task<void> assosiacteTrackIcons(SetupList models);
    QCoro::Task<void> assosiacteTrackIcons(MotecLogList models);
    // Gives every record the icons known already, without asking the service: the car
    // icons of the cars met before and the matching track images.
    void giveKnownIcons(const SetupList &list);
    // Rebuilds the car and track filter entries and the choices of `preferred_car`.
    void populateEntries();
    const QList<FilterEntry> &carEntries() const { return carEntries_; }
    const QList<FilterEntry> &trackEntries() const { return trackEntries_; }
    // Car name -> picture name on the service; track folder name -> asset name.
    const OrderedNames &carnames() const { return carnames_; }
    const OrderedNames &tracknames() const { return tracknames_; }
    // The address of the picture a car has on the service, or "" when none is known.
    QString carIconUrl(const QString &car) const;
    // Takes a car's picture name as if the service had named it.
    void addCarname(const QString &car, const QString &picture);

    // A load begins: until it has the marketplace and every car's answer, its car list may
    // lack cars that exist, and a saved preferred car is not judged by it.
    void beginLoad();
    // A list of the running load got no answer: its car list is not complete.
    void markCarsUnanswered() { carsUnanswered_ = true; }
    // The load has the marketplace (whose cars the car list also holds).
    void setMarketKnown(bool known) { marketKnown_ = known; }

    // The names of the shipped track images ("tracks/..."), in their listing order.
    static QStringList trackAssets();

signals:
    // The filter entries were built again.
    void entriesChanged();

private:
    template <typename List> QCoro::Task<bool> carIcons(List list);
    template <typename List> void trackIcons(const List &list);
    // A car's picture name, and whether only a kept copy of the service's answer gave it.
    struct PictureName {
        QString name;
        bool kept = false;
    };
    QCoro::Task<std::optional<PictureName>> askPicture(QString car);
    // The answers about pictures are kept for the user logged in.
    KeepCopy keepPictureNames() const;

    AppContext &context_;
    AccessHandler &access_;
    OrderedNames carnames_;
    OrderedNames tracknames_;
    // Car name -> picture name as the kept copies of the service's answers gave them while
    // it could not be asked: shown until the service names the picture itself.
    QHash<QString, QString> keptCarnames_;
    QList<FilterEntry> carEntries_;
    QList<FilterEntry> trackEntries_;
    QSet<QString> askedAhead_; // cars whose picture this load has asked for ahead
    bool carsUnanswered_ = false;
    bool marketKnown_ = false;
};
