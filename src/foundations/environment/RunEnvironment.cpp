// The run environment and what it reads of the machine.
#include "foundations/environment/RunEnvironment.h"

#include "platform/graphics/pixels/GDevice.h"
#include "platform/system/Gestalt.h"

VelmarEnvType VelmarEnv;

void FillVelmarEnvFromSystem() {
  SInt32 qdVersion = 0;
  VelmarEnv.theWorld.hasColorQD = Gestalt(gestaltQuickdrawVersion, &qdVersion) == noErr && qdVersion >= 0x0100;
  GDHandle main = GetMainDevice();
  VelmarEnv.screen = main ? (**main).gdRect : Rect{};
}
