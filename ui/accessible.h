#pragma once

namespace ziruded {

// Lets screen readers tell the picture and the help window for what they are
// (a graphic, a window) rather than blank panes.
void installAccessibleRoles();

}  // namespace ziruded
