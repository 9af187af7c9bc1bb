#pragma once
// The kill score of a level with wandering creatures: points grow with the shot's distance, the
// total and the best distance sit in the corner, and the last kill shows in the middle for 3 s.
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/scene/object.h"
#include "platform/player/shooter.h"

class ScoreManager : public bf::Component, public bf::KillScoreSink {
 public:
  std::string skin;  // optional look of the labels, by name
  int Score = 0;
  float BestDistance = 0.0f;

  static constexpr double kShowSeconds = 3.0;

  void AddScore(int score, float distance) override;

  // One label as the corner and the middle of the screen show it.
  struct Label {
    glm::vec4 rect;  // x, y from the top-left, width, height, in pixels
    std::string text;
    int fontSize;
    bool centred;  // else middle-left
  };
  std::vector<Label> labels() const;

  // The points the last kill added, and whether it still shows in the middle.
  int lastAdded() const { return scorePlus; }
  bool showingLastKill() const { return showdistance; }

  static void registerType(bf::Registry& registry);  // in actors/register_types.cpp

 protected:
  void onStart() override;
  void onUpdate() override;
  // Puts this frame's labels on the screen, after every update has had its say.
  void onLateUpdate() override;

 private:
  float lastestDistance = 0.0f;
  float timeTemp = 0.0f;  // game time of the last kill
  bool showdistance = false;
  int scorePlus = 0;
};
