// Labels the pages share: plain text in the theme's letters, and the framed sentence that
// says why a page has nothing to show.
#pragma once

#include "widgets/frame/theme.h"

#include <QString>

class QLabel;

namespace Labels {

// Plain text (never read as markup) at `scale` times the normal size, in `colour`, wrapped
// at blanks.
QLabel *plain(const QString &text, double scale = 1.0, const QColor &colour = Theme::kText);

// A sentence in a rounded grey frame, a little larger than the normal text.
QLabel *notice(const QString &text = {});

} // namespace Labels
