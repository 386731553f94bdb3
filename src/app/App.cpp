#include "app/App.h"

#include "platform/Engine.h"

namespace scrap {

int RunApp(int, char**) {
  Scene scene;
  for (int i = 0; i < 10; ++i) scene.Tick(1.0f / 60.0f);
  return 0;
}

}  // namespace scrap
