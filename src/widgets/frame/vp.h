// VP, the visible page: the page that the navigation bar marks as current. Settings and
// Create mark no tab.
#pragma once

enum class VP { MySetups, OnlineSetups, MoTec, Settings, Create };
