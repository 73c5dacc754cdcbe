-- Turns OpenStreetMap objects into the layers and kind values of the Shortbread vector tile
-- schema (version 1.0) that the client's base style draws: land, water_polygons, water_lines,
-- buildings, boundaries, streets, street_labels, pois and place_labels.
--
-- Zoom levels follow the schema except where the base style draws a layer earlier: then the
-- features start at the style's zoom (noted beside each such value). Every named feature
-- also carries "name:ar", which the style's labels prefer.

node_keys = { "place", "amenity", "shop", "tourism", "leisure", "man_made", "historic",
              "emergency", "office" }

local function Set(list)
  local set = {}
  for _, value in ipairs(list) do set[value] = true end
  return set
end

-- place=* values and their first zoom. The schema's "capital" and "state_capital" kinds are
-- not written: the style labels towns and cities by kind "town" and "city" only.
local placeZoom = {
  city = 4,           -- schema 6; the governorate's city is labelled as its capital would be
  town = 6,           -- schema 7, style 6
  village = 9,        -- schema 10, style 9
  hamlet = 10, suburb = 10, quarter = 10, neighbourhood = 10,
  isolated_dwelling = 10, farm = 10, island = 10, locality = 10,
}
local placePopulation = {
  city = 100000, town = 5000, village = 100, hamlet = 50, suburb = 1000, quarter = 500,
  neighbourhood = 100, isolated_dwelling = 5, farm = 5, island = 0, locality = 0,
}

-- highway=* values of the streets layer and their first zoom.
local streetZoom = {
  motorway = 5, trunk = 5,     -- schema 5 and 6, style 6
  primary = 6,                 -- schema 8, style 6
  secondary = 9, tertiary = 9, -- schema 9 and 10, style 9
  unclassified = 11, residential = 11, living_street = 11, service = 11, pedestrian = 11,
  busway = 11, bus_guideway = 11, -- schema 12 and 13, style 11
  track = 12, footway = 12, steps = 12, path = 12, cycleway = 12, bridleway = 12, -- schema 13, style 12
}
local linkKinds = Set { "motorway", "trunk", "primary", "secondary", "tertiary" }

-- highway=* values of street_labels and their first zoom (the schema's).
local labelZoom = {
  motorway = 10, motorway_link = 13, trunk = 12, trunk_link = 13, primary = 12, primary_link = 13,
  secondary = 13, secondary_link = 13, tertiary = 13, tertiary_link = 14,
}

-- Land cover: the tag, its value, the kind and the first zoom.
local landKinds = {
  { "landuse", "forest", "forest", 7 }, { "natural", "wood", "forest", 7 },
  { "landuse", "residential", "residential", 10 }, { "landuse", "industrial", "industrial", 10 },
  { "landuse", "commercial", "commercial", 10 }, { "landuse", "retail", "retail", 10 },
  { "landuse", "garages", "garages", 10 }, { "landuse", "railway", "railway", 10 },
  { "landuse", "landfill", "landfill", 10 }, { "landuse", "brownfield", "brownfield", 10 },
  { "landuse", "greenfield", "greenfield", 10 }, { "landuse", "farmyard", "farmyard", 10 },
  { "landuse", "farmland", "farmland", 10 },
  { "landuse", "grass", "grass", 11 }, { "landuse", "meadow", "meadow", 11 },
  { "landuse", "orchard", "orchard", 11 }, { "landuse", "vineyard", "vineyard", 11 },
  { "landuse", "allotments", "allotments", 11 }, { "landuse", "village_green", "village_green", 11 },
  { "landuse", "recreation_ground", "recreation_ground", 11 },
  { "landuse", "greenhouse_horticulture", "greenhouse_horticulture", 11 },
  { "landuse", "plant_nursery", "plant_nursery", 11 }, { "landuse", "quarry", "quarry", 11 },
  { "landuse", "cemetery", "cemetery", 13 }, { "amenity", "grave_yard", "grave_yard", 13 },
  { "natural", "sand", "sand", 10 }, { "natural", "beach", "beach", 10 },
  { "natural", "heath", "heath", 11 }, { "natural", "scrub", "scrub", 11 },
  { "natural", "grassland", "grassland", 11 }, { "natural", "bare_rock", "bare_rock", 11 },
  { "natural", "scree", "scree", 11 }, { "natural", "shingle", "shingle", 11 },
  { "wetland", "swamp", "swamp", 11 }, { "wetland", "bog", "bog", 11 },
  { "wetland", "string_bog", "string_bog", 11 }, { "wetland", "wet_meadow", "wet_meadow", 11 },
  { "wetland", "marsh", "marsh", 11 },
  { "leisure", "golf_course", "golf_course", 11 }, { "leisure", "park", "park", 11 },
  { "leisure", "garden", "garden", 11 }, { "leisure", "playground", "playground", 11 },
  { "leisure", "miniature_golf", "miniature_golf", 11 },
}

-- Keys and values of the pois layer.
local poiValues = {
  amenity = Set { "police", "fire_station", "post_box", "post_office", "telephone", "library",
    "townhall", "courthouse", "prison", "embassy", "community_centre", "nursing_home",
    "arts_centre", "grave_yard", "marketplace", "recycling", "university", "school", "college",
    "public_building", "pharmacy", "hospital", "clinic", "doctors", "dentist", "veterinary",
    "theatre", "nightclub", "cinema", "restaurant", "fast_food", "cafe", "pub", "bar",
    "food_court", "biergarten", "shelter", "car_rental", "car_wash", "car_sharing",
    "bicycle_rental", "vending_machine", "bank", "atm", "toilets", "bench", "drinking_water",
    "fountain", "hunting_stand", "waste_basket", "place_of_worship", "playground", "dog_park" },
  leisure = Set { "sports_centre", "pitch", "swimming_pool", "water_park", "golf_course",
    "stadium", "ice_rink" },
  tourism = Set { "hotel", "motel", "bed_and_breakfast", "guest_house", "hostel", "chalet",
    "camp_site", "alpine_hut", "caravan_site", "information", "picnic_site", "viewpoint", "zoo",
    "theme_park" },
  shop = Set { "supermarket", "bakery", "kiosk", "mall", "department_store", "general",
    "convenience", "clothes", "florist", "chemist", "books", "butcher", "shoes", "alcohol",
    "beverages", "optician", "jewelry", "gift", "sports", "stationery", "outdoor",
    "mobile_phone", "toys", "newsagent", "greengrocer", "beauty", "video", "car", "bicycle",
    "doityourself", "hardware", "furniture", "computer", "garden_centre", "hairdresser",
    "travel_agency", "laundry", "dry_cleaning" },
  man_made = Set { "surveillance", "tower", "windmill", "lighthouse", "wastewater_plant",
    "water_well", "watermill", "water_works" },
  historic = Set { "monument", "memorial", "artwork", "castle", "ruins", "archaeological_site",
    "wayside_cross", "wayside_shrine", "battlefield", "fort" },
}
local poiKeys = { "amenity", "leisure", "tourism", "shop", "man_made", "historic" }

local bridgeValues = Set { "yes", "viaduct", "boardwalk", "cantilever", "covered",
  "low_water_crossing", "movable", "trestle" }

local function SetNames(obj)
  obj:Attribute("name", obj:Find("name"))
  obj:Attribute("name_en", obj:Find("name:en"))
  obj:Attribute("name_de", obj:Find("name:de"))
  local arabic = obj:Find("name:ar")
  if arabic == "" then arabic = obj:Find("name") end
  obj:Attribute("name:ar", arabic)
end

local function IsTunnel(obj)
  local tunnel = obj:Find("tunnel")
  return tunnel == "yes" or tunnel == "building_passage" or obj:Find("covered") == "yes"
end

local function WritePoi(obj, asCentroid)
  for _, key in ipairs(poiKeys) do
    local value = obj:Find(key)
    if poiValues[key][value] then
      if asCentroid then obj:LayerAsCentroid("pois") else obj:Layer("pois", false) end
      obj:MinZoom(14)
      obj:Attribute(key, value)
      SetNames(obj)
      obj:Attribute("housenumber", obj:Find("addr:housenumber"))
      obj:Attribute("housename", obj:Find("addr:housename"))
      return
    end
  end
end

function node_function(node)
  local place = node:Find("place")
  if placeZoom[place] and node:Find("name") ~= "" then
    node:Layer("place_labels", false)
    node:MinZoom(placeZoom[place])
    node:Attribute("kind", place)
    SetNames(node)
    local population = tonumber(node:Find("population")) or placePopulation[place]
    node:AttributeNumeric("population", population)
    -- Larger places first (the order is ascending and fits in a signed byte).
    node:ZOrder(-math.floor(math.log10(population + 1) * 10))
    return
  end
  WritePoi(node, false)
end

function relation_scan_function(relation)
  if relation:Find("type") == "boundary" and relation:Find("boundary") == "administrative" then
    relation:Accept()
  end
end

local function WriteBoundary(way)
  local level = 99
  while true do
    local relation = way:NextRelation()
    if not relation then break end
    level = math.min(level, tonumber(way:FindInRelation("admin_level")) or 99)
  end
  if level ~= 2 and level ~= 4 then return end
  way:Layer("boundaries", false)
  way:MinZoom(0) -- schema 7 for states: the governorate's outline is the region's frame
  way:AttributeNumeric("admin_level", level)
  way:AttributeBoolean("maritime", way:Find("maritime") == "yes")
  way:AttributeBoolean("disputed", way:Find("disputed") == "yes")
end

local function WriteStreet(way, highway)
  local kind = highway
  local link = false
  if highway:sub(-5) == "_link" and linkKinds[highway:sub(1, -6)] then
    kind = highway:sub(1, -6)
    link = true
  end
  local zoom = streetZoom[kind]
  if not zoom then return end
  if link then zoom = math.max(zoom, 11) end
  way:Layer("streets", false)
  way:MinZoom(zoom)
  way:Attribute("kind", kind)
  way:AttributeBoolean("link", link)
  way:AttributeBoolean("rail", false)
  way:AttributeBoolean("tunnel", IsTunnel(way))
  way:AttributeBoolean("bridge", bridgeValues[way:Find("bridge")] == true)
  local oneway = way:Find("oneway")
  way:AttributeBoolean("oneway", oneway == "yes" or oneway == "1" or oneway == "true" or oneway == "-1")
  way:AttributeBoolean("oneway_reverse", oneway == "-1")
  way:Attribute("surface", way:Find("surface"))
  if way:Holds("tracktype") then way:Attribute("tracktype", way:Find("tracktype")) end
  if way:Holds("service") then way:Attribute("service", way:Find("service")) end

  if way:Find("name") ~= "" or way:Find("ref") ~= "" then
    way:Layer("street_labels", false)
    way:MinZoom(labelZoom[highway] or 14)
    way:Attribute("kind", highway)
    SetNames(way)
    local ref = way:Find("ref"):gsub(";", "\n")
    way:Attribute("ref", ref)
  end
end

local function WriteLand(way)
  for _, entry in ipairs(landKinds) do
    if way:Find(entry[1]) == entry[2] then
      way:Layer("land", true)
      way:MinZoom(entry[4])
      way:Attribute("kind", entry[3])
      return true
    end
  end
  return false
end

local function WriteWater(way)
  local natural, water, waterway, landuse = way:Find("natural"), way:Find("water"),
    way:Find("waterway"), way:Find("landuse")
  local kind = nil
  local zoom = 4
  if natural == "glacier" then kind = "glacier"
  elseif natural == "water" and water == "river" then kind = "river"
  elseif natural == "water" then kind = "water"
  elseif waterway == "riverbank" then kind = "river"
  elseif landuse == "reservoir" then kind = "reservoir"
  elseif landuse == "basin" then kind = "basin"
  elseif waterway == "dock" then kind = "dock"; zoom = 10
  elseif waterway == "canal" and way:IsClosed() then kind = "canal"; zoom = 10
  end
  if not kind then return false end
  way:Layer("water_polygons", true)
  way:MinZoom(zoom)
  way:Attribute("kind", kind)
  way:AttributeNumeric("way_area", way:Area())
  return true
end

local function WriteWaterLine(way, waterway)
  local zoom = nil
  if waterway == "river" or waterway == "canal" then zoom = 9
  elseif waterway == "stream" or waterway == "ditch" then zoom = 14
  end
  if not zoom then return end
  way:Layer("water_lines", false)
  way:MinZoom(zoom)
  way:Attribute("kind", waterway)
  way:AttributeBoolean("tunnel", IsTunnel(way))
  way:AttributeBoolean("bridge", bridgeValues[way:Find("bridge")] == true)
end

function way_function(way)
  WriteBoundary(way)
  local highway = way:Find("highway")
  if highway ~= "" and way:Find("area") ~= "yes" then
    WriteStreet(way, highway)
    return
  end
  local building = way:Find("building")
  if building ~= "" and building ~= "no" then
    way:Layer("buildings", true)
    way:MinZoom(13) -- schema 14, style 13
    return
  end
  if way:IsClosed() and WriteWater(way) then return end
  local waterway = way:Find("waterway")
  if waterway ~= "" and not way:IsClosed() then
    WriteWaterLine(way, waterway)
    return
  end
  if way:IsClosed() and WriteLand(way) then
    WritePoi(way, true)
    return
  end
  WritePoi(way, true)
end
