// The catalogue's pictures and filters: car icons from the service, shipped track images
// matched by name, and the car and track filter entries built from both. The catalogue's
// load and the MoTeC watch both use it. Holds no state of its own; the state is
// AppState::catalogue.
#pragma once

#include "domain/motec_log.h"
#include "domain/setup.h"
#include "logic/filter_entry.h"

#include <QList>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

class CatalogueIcons {
public:
    // Gives every record its car icon; asks the service once for each car not met before,
    // one request after the other.
    static QCoro::Task<void> getCaricons(SetupList list);
    static QCoro::Task<void> getCaricons(MotecLogList list);
    // Gives every record (the catalogue's merged list when absent) the shipped track image
    // that matches its track name best.
    static QCoro::Task<void> assosiacteTrackIcons(std::optional<SetupList> models = {});
    static QCoro::Task<void> assosiacteTrackIcons(MotecLogList models);
    // Rebuilds the car and track filter entries and the choices of `preferred_car`.
    static void populateEntries();
    static QList<FilterEntry> carEntries();
    static QList<FilterEntry> trackEntries();
    // The names of the shipped track images ("tracks/..."), in their listing order.
    static QStringList trackAssets();
};
