// Colour members of icon families.
#include "toolkit/drawing/IconResourceScope.h"

#include "toolkit/drawing/IconFamilies.h"

namespace {

// 'ics4', 'icl8', ...: the size character is the type's third letter.
ResType MemberType(short size, char depth) {
  return (ResType{'i'} << 24) | (ResType{'c'} << 16) | (ResType(size & 0xFF) << 8) | ResType(depth);
}

}  // namespace

Handle FamilyColorMember(short size, SInt16 id, short depth, short* memberDepth) {
  const short side = size == 's' ? 16 : 32;
  if (depth > 4) {
    if (Handle h = WholeResource(Get1Resource(MemberType(size, '8'), id), ColorIconMemberBytes(side, 8))) {
      *memberDepth = 8;
      return h;
    }
  }
  if (Handle h = WholeResource(Get1Resource(MemberType(size, '4'), id), ColorIconMemberBytes(side, 4))) {
    *memberDepth = 4;
    return h;
  }
  return nullptr;
}
