// A catalogue of generated setups for the catalogue benchmark: local files in a fake home
// and the service's replies as files, with enough overlap that the merge and the four
// questions have real work to do.
#pragma once

#include <QString>

namespace bench {

// The user the replies are made for.
inline constexpr char kCatalogueUser[] = "bench";

// Writes `count` setup files below `home`/Documents and, below `replies`, one file per
// endpoint path ("tuneshelf/getMySetups.php", ...) holding the reply body:
// - `count` cloud setups in all three borrowing policies: 30% are local files (published),
//   one in 25 of them under a service id other than the local one;
// - `count` marketplace setups: 10% the user's own shared cloud setups, 30% local files of
//   other users (installed), the rest setups of others that are not here, some of them
//   friends-only setups of strangers that the friends filter drops;
// - a friends list with relations in every status, and one car icon for every car.
void writeCatalogue(const QString &home, const QString &replies, int count);

} // namespace bench
