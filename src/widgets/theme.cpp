/*
 * Gives the whole application one look by setting the widget style and then a palette built from
 * the theme's colours.
 */
#include "theme.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace Theme {

void apply(QApplication &app)
{
    // Fusion draws its controls from the palette on each platform, while native styles may ignore
    // parts of it.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette p;
    p.setColor(QPalette::Window, kPage);
    p.setColor(QPalette::Base, kPage);
    p.setColor(QPalette::AlternateBase, kCard);
    p.setColor(QPalette::Button, kCard);
    p.setColor(QPalette::WindowText, kText);
    p.setColor(QPalette::Text, kText);
    p.setColor(QPalette::ButtonText, kText);
    p.setColor(QPalette::BrightText, kText);
    p.setColor(QPalette::PlaceholderText, kText);
    p.setColor(QPalette::ToolTipBase, kCard);
    p.setColor(QPalette::ToolTipText, kText);
    p.setColor(QPalette::Highlight, kPrimary);
    p.setColor(QPalette::HighlightedText, kText);
    p.setColor(QPalette::Link, kPrimary);
    app.setPalette(p);
}

} // namespace Theme
