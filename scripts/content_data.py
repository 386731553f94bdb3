"""The hand-edited tables under content/data/ that the generators read, checked on the way in,
and the output folder every generator writes into.

Item ids are stored in players' saved loadouts and inventories, so each item carries its id in
content/data/items.json; the game's item table is that list in id order (position = id, 0 is
"no item"), which is why ids must run from 1 without gaps.
"""
import argparse
import json
import os
import re
import sys

SCRIPTS = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.normpath(os.path.join(SCRIPTS, "..", "content"))
DATA = os.path.join(CONTENT, "data")
# Where the committed generated files live; a generator's --out replaces it.
GENERATED = os.path.join(CONTENT, "generated")
# How content files name a generated file: its path under GENERATED behind this prefix.
PREFIX = "generated/"


def ref(rel):
    """The content path of the generated file rel (a path below the output folder)."""
    return PREFIX + rel


def out_path(root, content_path):
    """Where the generated file named content_path is written below the output folder root."""
    assert content_path.startswith(PREFIX), content_path
    return os.path.join(root, content_path[len(PREFIX):])


class DataError(Exception):
    pass


def fail(path, where, reason):
    raise DataError(f"{os.path.relpath(path, CONTENT)}: {where}: {reason}")


def read_json(name):
    path = os.path.join(DATA, name)
    try:
        with open(path) as f:
            return path, json.load(f)
    except OSError as e:
        raise DataError(f"data/{name}: {e.strerror}")
    except json.JSONDecodeError as e:
        raise DataError(f"data/{name}: syntax error: {e}")


def check_keys(path, where, record, allowed, required=()):
    if not isinstance(record, dict):
        fail(path, where, "expected an object")
    for k in record:
        if k not in allowed:
            fail(path, f"{where}/{k}", f'unknown field "{k}"')
    for k in required:
        if k not in record:
            fail(path, where, f'missing field "{k}"')


FAMILY_KEYS = ("itemName", "mountType", "size", "classType", "partType", "hoverWheel", "isMoney")
ITEM_KEYS = ("id", "name", "upgradeCost", "moneyCount", "colours")
ASSET_NAME = re.compile(r"^([A-Za-z][A-Za-z0-9]*)_([1-9])$")


class Items:
    """families: family -> fields shared by its levels; by_id: asset names in id order (index 0
    unused); records: asset name -> its row."""

    def __init__(self, families, by_id, records):
        self.families = families
        self.by_id = by_id
        self.records = records

    def assets(self):
        return self.by_id[1:]

    def id_of(self, asset):
        return self.by_id.index(asset)

    def table_size(self):  # entries of the game's table, including id 0
        return len(self.by_id)


def load_items():
    path, data = read_json("items.json")
    check_keys(path, "", data, ("families", "items"), ("families", "items"))
    families = data["families"]
    for fam, f in families.items():
        if f.get("isMoney"):
            check_keys(path, f"families/{fam}", f, ("itemName", "isMoney"), ("itemName",))
        else:
            check_keys(path, f"families/{fam}", f, FAMILY_KEYS,
                       ("itemName", "mountType", "size", "classType", "partType"))
    records, ids = {}, {}
    for i, row in enumerate(data["items"]):
        where = f"items/{i}"
        check_keys(path, where, row, ITEM_KEYS, ("id", "name"))
        item_id, name = row["id"], row["name"]
        if not isinstance(item_id, int) or isinstance(item_id, bool) or item_id < 1:
            fail(path, f"{where}/id", "an id is a whole number from 1 (0 means no item)")
        if item_id in ids:
            fail(path, f"{where}/id", f'id {item_id} is also "{ids[item_id]}"')
        m = ASSET_NAME.match(name) if isinstance(name, str) else None
        if not m:
            fail(path, f"{where}/name", "an item's name is its family, \"_\" and its level digit")
        if name in records:
            fail(path, f"{where}/name", f'two items named "{name}"')
        fam = families.get(m.group(1))
        if fam is None:
            fail(path, f"{where}/name", f'unknown family "{m.group(1)}"')
        if fam.get("isMoney"):
            if "moneyCount" not in row or "colours" in row or "upgradeCost" in row:
                fail(path, where, "a money item has a moneyCount and no colours or upgradeCost")
        elif "colours" not in row or "moneyCount" in row:
            fail(path, where, "a module item has colours (main, accent) and no moneyCount")
        ids[item_id] = name
        records[name] = row
    if not ids:
        fail(path, "items", "no items")
    missing = [n for n in range(1, max(ids) + 1) if n not in ids]
    if missing:
        fail(path, "items", f"ids must run from 1 without gaps; missing {missing}: keep a retired "
             "item's row, since saved inventories count by id")
    # Levels of one family run 1, 2, ... and every level but the top one costs to upgrade.
    for fam in families:
        levels = sorted(int(n[-1]) for n in records if n[:-2] == fam)
        if levels != list(range(1, len(levels) + 1)):
            fail(path, "items", f'the levels of "{fam}" must run from 1 without gaps: {levels}')
        for n in levels:
            row = records[f"{fam}_{n}"]
            top = n == len(levels)
            if not families[fam].get("isMoney") and top == ("upgradeCost" in row):
                fail(path, f"items/{fam}_{n}",
                     "the top level has no upgradeCost, every other level has one")
    return Items(families, [None] + [ids[n] for n in sorted(ids)], records)


REWARD_KEYS = ("money", "items", "chooseRewards", "remainingLockedItems", "bonusItemAD",
               "bonusUpgradeAD", "bonusMoneyAD", "itemsForChoose")


def load_rewards(items, levels, stages):
    """The Reward record of every stage: rewards[level][stage], both counted from 1."""
    path, data = read_json("stage-rewards.json")
    expected = [f"Level_{n}" for n in range(1, levels + 1)]
    check_keys(path, "", data, expected, expected)
    out = {}
    for n in range(1, levels + 1):
        level = data[f"Level_{n}"]
        names = [f"Stage_{s}" for s in range(1, stages + 1)]
        check_keys(path, f"Level_{n}", level, names, names)
        for s in range(1, stages + 1):
            where = f"Level_{n}/Stage_{s}"
            reward = level[f"Stage_{s}"]
            check_keys(path, where, reward, REWARD_KEYS, ("money",))
            for key in ("items", "itemsForChoose"):
                for k, asset in enumerate(reward.get(key, [])):
                    if asset not in items.records:
                        fail(path, f"{where}/{key}/{k}", f'unknown item "{asset}"')
            out[(n, s)] = reward
    return out


POPULATION_KEYS = ("template", "at", "height", "name")


def load_population(levels, stages):
    """What stands along every hand-made stage: population[(level, stage)], a list of spawn
    entries in file-name order, then in each file's order. Each file under data/population/ is one
    kind's table (crates, zombies, walls, ...), keyed by Level_N and Stage_N; a stage a file does
    not name gets nothing from it."""
    folder = os.path.join(DATA, "population")
    out = {(n, s): [] for n in range(1, levels + 1) for s in range(1, stages + 1)}
    names = sorted(f for f in os.listdir(folder) if f.endswith(".json")) if os.path.isdir(folder) else []
    for name in names:
        path, data = read_json(os.path.join("population", name))
        level_names = [f"Level_{n}" for n in range(1, levels + 1)]
        check_keys(path, "", data, level_names + ["about"])
        for n in range(1, levels + 1):
            level = data.get(f"Level_{n}", {})
            stage_names = [f"Stage_{s}" for s in range(1, stages + 1)]
            check_keys(path, f"Level_{n}", level, stage_names)
            for s in range(1, stages + 1):
                entries = level.get(f"Stage_{s}", [])
                if not isinstance(entries, list):
                    fail(path, f"Level_{n}/Stage_{s}", "expected a list")
                for k, e in enumerate(entries):
                    where = f"Level_{n}/Stage_{s}/{k}"
                    check_keys(path, where, e, POPULATION_KEYS, ("template", "at"))
                    if not os.path.isfile(os.path.join(CONTENT, e["template"])):
                        fail(path, f"{where}/template", f'no template "{e["template"]}"')
                    if not isinstance(e["at"], (int, float)) or not -1 <= e["at"] <= 1:
                        fail(path, f"{where}/at", "expected a number from -1 to 1")
                    out[(n, s)].append(e)
    return out


def output_root(description):
    """Parses the generator's command line: --out DIR (default the committed folder)."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--out", default=GENERATED,
                        help="folder to write into (default: content/generated)")
    return os.path.abspath(parser.parse_args().out)


def run(main):
    """Runs a generator's main, turning a data error into one line on stderr and exit 1."""
    try:
        main()
    except DataError as e:
        sys.exit(f"error: {e}")


def write_png(path, size, pixel, height=None):
    """Writes a size x height (default square) RGBA PNG whose pixel (x, y) (pixel centres, y
    down) is pixel(x, y) -> (r, g, b, a) in 0..255. Plain zlib, no imaging library."""
    import struct
    import zlib
    height = size if height is None else height
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(size):
            row += bytes(max(0, min(255, int(round(c)))) for c in pixel(x + 0.5, y + 0.5))
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                + chunk(b"IEND", b""))
