// The snack bars that tell where a setup file went when a badge tap took it out of the
// Setups folder: "{name} uninstalled" with "Undo", and the note that an install put the
// user's earlier file of the same name in the trash. Every page with install and uninstall
// badges speaks through these.
#pragma once

#include "logic/local_manager.h"

#include <QString>
#include <functional>

class Navigator;

namespace UndoSnackBar {

// How long a bar with "Undo" stays.
constexpr int kDuration = 8000;

// After LocalManager::uninstall: "{name} uninstalled" with "Undo", which puts the file back
// through `local` and then runs `reload`; "Could not uninstall {name}" when the file stayed.
void showUninstalled(Navigator *navigator, LocalManager &local, const Setup &setup,
                     const UninstallResult &result, std::function<void()> reload);

// After LocalManager::installSetup: "Could not install {name}" when nothing was written;
// "{name} installed, your earlier {name} is in the trash" when an earlier file was put
// away; otherwise, when `undo` is given, "{name} installed" with "Undo", which runs `undo`
// (the caller uninstalls the setup again); nothing else.
void showInstalled(Navigator *navigator, const Setup &setup, const InstallResult &result,
                   std::function<void()> undo = {});

} // namespace UndoSnackBar
