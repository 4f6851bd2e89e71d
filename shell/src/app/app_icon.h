#pragma once

#include <QIcon>

namespace kovrin {

// The program's icon (window default and tray), drawn at each size it is asked for.
QIcon makeAppIcon();

}  // namespace kovrin
