#pragma once

namespace ziruded {

// Loads fontconfig's configuration and font caches, as the first font asked for would; safe on
// any thread (fontconfig keeps one configuration per process).
void loadFontConfig();

}  // namespace ziruded
