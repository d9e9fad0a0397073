#pragma once
// Makes the top-level scene for a scene id: 0 the introduction, 1 the map, 8 the assessment.
// Any other id (the activity screens this edition leaves out) makes none.

#include <cstdint>

class BaseScene;

BaseScene* createScene(int32_t id);
