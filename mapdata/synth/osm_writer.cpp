/*
 * Turns an in-memory OSM model into a PBF file through libosmium. Each object is built in a memory
 * buffer, committed, and handed to the writer in batches. Ids come from positions in the model's
 * vectors, so the references stored in ways and relations match only while those vectors keep
 * their order. Exceptions end here and come back as an Error.
 */
#include "mapdata/synth/osm_writer.h"

#include <exception>
#include <osmium/builder/osm_object_builder.hpp>
#include <osmium/io/pbf_output.hpp>
#include <osmium/io/writer.hpp>
#include <osmium/memory/buffer.hpp>
#include <osmium/osm/box.hpp>

namespace zelvora::mapdata::synth {
namespace {

constexpr std::size_t kBufferBytes = std::size_t{4} << 20;

// An object without tags gets no tag list. The list is completed when the builder is destroyed on
// return, before the parent is.
void addTags(osmium::builder::Builder& parent, const Tags& tags) {
  if (tags.empty()) return;
  osmium::builder::TagListBuilder builder{parent};
  for (const auto& [key, value] : tags) builder.add_tag(key, value);
}

}  // namespace

Result<Ok> writeOsmPbf(const OsmModel& model, const ExtractBounds& bounds,
                       const std::filesystem::path& path) {
  try {
    osmium::io::Header header;
    header.set("generator", "zelvora-mapdata-synth");
    header.add_box(osmium::Box{bounds.minLon, bounds.minLat, bounds.maxLon, bounds.maxLat});
    osmium::io::File file{path.string(), "pbf"};
    file.set("add_metadata", "false");
    osmium::io::Writer writer{file, header, osmium::io::overwrite::allow};
    osmium::memory::Buffer buffer{kBufferBytes, osmium::memory::Buffer::auto_grow::yes};
    // Moving the buffer into the writer gives up its memory, so a new one must replace it before
    // the next object. The threshold is half of 4 MiB, so a batch goes out once it passes 2097152
    // bytes; larger objects make the buffer grow.
    auto flushIfFull = [&] {
      if (buffer.committed() > kBufferBytes / 2) {
        writer(std::move(buffer));
        buffer = osmium::memory::Buffer{kBufferBytes, osmium::memory::Buffer::auto_grow::yes};
      }
    };
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
      {
        // The inner scope destroys the builder before commit(), which needs a finished object.
        osmium::builder::NodeBuilder b{buffer};
        b.set_id(static_cast<osmium::object_id_type>(i + 1));
        b.set_location(osmium::Location{model.nodes[i].pos.lon, model.nodes[i].pos.lat});
        addTags(b, model.nodes[i].tags);
      }
      buffer.commit();
      flushIfFull();
    }
    for (std::size_t i = 0; i < model.ways.size(); ++i) {
      {
        osmium::builder::WayBuilder b{buffer};
        b.set_id(static_cast<osmium::object_id_type>(i + 1));
        {
          osmium::builder::WayNodeListBuilder refs{b};
          for (const auto ref : model.ways[i].nodes) refs.add_node_ref(ref);
        }
        addTags(b, model.ways[i].tags);
      }
      buffer.commit();
      flushIfFull();
    }
    for (std::size_t i = 0; i < model.relations.size(); ++i) {
      {
        osmium::builder::RelationBuilder b{buffer};
        b.set_id(static_cast<osmium::object_id_type>(i + 1));
        {
          osmium::builder::RelationMemberListBuilder members{b};
          for (const auto& m : model.relations[i].members) {
            members.add_member(osmium::item_type::way, m.wayId, m.role.c_str());
          }
        }
        addTags(b, model.relations[i].tags);
      }
      buffer.commit();
      flushIfFull();
    }
    writer(std::move(buffer));
    // Closing explicitly lets late write errors throw into the catch below; the destructor would
    // swallow them.
    writer.close();
    return Ok{};
  } catch (const std::exception& e) {
    return Error{"cannot write " + path.string() + ": " + e.what()};
  }
}

}  // namespace zelvora::mapdata::synth
