#pragma once

namespace ziruded {

// Lets screen readers tell the picture for what it is (a graphic, not a blank pane).
void installAccessibleRoles();

}  // namespace ziruded
