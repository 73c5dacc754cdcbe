#pragma once

// The archive's description: the header fields and the metadata document, made from our
// settings file (name, description, attribution, zooms, bounds, centre) and the layer list
// that tilemaker reports for the tiles it wrote.

#include <string>
#include <string_view>

#include "common/result.h"
#include "mapdata/tiles/pmtiles_writer.h"

namespace zelvora::mapdata {

struct ArchiveDescription {
  ArchiveHeaderFields header;
  std::string metadataJson;
};

Result<ArchiveDescription> describeArchive(std::string_view settingsJson,
                                           std::string_view tilemakerMetadataJson);

}  // namespace zelvora::mapdata
