#pragma once

// Distances on the sphere that every map file of the region measures with.

namespace zelvora::mapdata {

inline constexpr double kEarthRadiusM = 6'371'000.0;

// Great-circle distance in metres between two WGS 84 positions given in degrees.
double greatCircleMetres(double lat1, double lon1, double lat2, double lon2);

}  // namespace zelvora::mapdata
