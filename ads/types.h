#pragma once
namespace bf {
class Registry;
void registerAdsTypes(Registry& registry);
}  // namespace bf
