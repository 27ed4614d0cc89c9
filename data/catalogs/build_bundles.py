#!/usr/bin/env python3
"""Writes the five built-in compatibility catalogue packages of this folder.

The program embeds the JSON files byte for byte (their SHA-256 is what the
install compares), so edit the data here and run this script again rather
than editing the JSON by hand. It derives what the packages compute from
their own texts:
  group_id     type key, ":" and the first 20 hex digits of the SHA-256 of
               the kind's texts joined by line feeds;
  search_text  the kind's texts joined, lower-cased, letters and digits only.
Files are written with two-space indentation, CR LF line ends and a final
CR LF.
"""
import hashlib
import json
import pathlib

HERE = pathlib.Path(__file__).resolve().parent


def group_id(type_key, *texts):
    digest = hashlib.sha256("\n".join(texts).encode("utf-8")).hexdigest()
    return f"{type_key}:{digest[:20]}"


def fold(*texts):
    return "".join(ch for ch in "".join(texts).lower() if ch.isalnum())


def write(name, document):
    text = json.dumps(document, indent=2, ensure_ascii=False).replace("\n", "\r\n") + "\r\n"
    (HERE / f"{name}.json").write_bytes(text.encode("utf-8"))


# ---------------------------------------------------------------- cases

CASE_SOURCES = {
    "northgate": ("Northgate Accessories Fit List", "https://northgate.example.com/fit-list"),
    "kestrel": ("Kestrel Case Works Sizing Sheet", "https://kestrel-cases.example.net/sizing"),
    "harbor": ("Harbor Mobile Wholesale Catalogue", "https://harbor-mobile.example.org/catalogue"),
    "atlas": ("Atlas Folio Supply Range", "https://atlas-folio.example.com/range"),
}

# case_type, brand, models, label, product, source, extra notes (or None)
CASES = [
    ("clear", "iPhone", "IPHONE 12/IPHONE 12 PRO", "Four-corner transparent hybrid case", "Crystal Guard hybrid", "northgate", None),
    ("clear", "iPhone", "IPHONE 13/IPHONE 14", "Four-corner transparent hybrid case", "Crystal Guard hybrid", "northgate",
     {"compatibility_status": "confirmed_case_maker", "compatible_case_styles": ["flexible_tpu", "rigid_shell"],
      "excluded_case_styles": ["precision_camera_rings"], "confidence_level": "high",
      "verification_notes": "Body dimensions match within 0.1 mm; the camera bump of the 14 is slightly larger, so tight camera rings do not fit.",
      "model_details": [{"label": "iPhone 13", "model_number": "A2633", "regional_variant": "global"},
                        {"label": "iPhone 14", "model_number": "A2882", "regional_variant": "global"}]}),
    ("clear", "iPhone", "IPHONE 7/IPHONE 8/IPHONE SE 2020/IPHONE SE 2022", "Clear soft TPU case", "Clearline TPU", "kestrel", None),
    ("clear", "Samsung", "SAM A12/SAM M12", "Clear corner case (5-pack mould)", "Clearline TPU", "kestrel", None),
    ("clear", "Samsung", "SAM A52/SAM A52 5G/SAM A52S", "Four-corner transparent hybrid case", "Crystal Guard hybrid", "northgate",
     {"compatibility_status": "confirmed_exact", "compatible_case_styles": ["all_case_styles"], "confidence_level": "high",
      "verification_notes": "Same chassis across the three variants.",
      "model_details": [{"label": "Galaxy A52", "model_number": "SM-A525F", "regional_variant": "global"},
                        {"label": "Galaxy A52 5G", "model_number": "SM-A526B", "regional_variant": "global"},
                        {"label": "Galaxy A52s", "model_number": "SM-A528B", "regional_variant": "global"}]}),
    ("clear", "Redmi", "RM NOTE 9S/RM NOTE 9 PRO/POCO M2 PRO", "Clear soft TPU case", "Clearline TPU", "kestrel", None),
    ("clear", "Redmi", "RM 9A/RM 9AT/RM 9I", "Clear corner case (5-pack mould)", "Clearline TPU", "kestrel", None),
    ("clear", "Oppo", "OP A15/OP A15S", "Clear soft TPU case", "Clearline TPU", "kestrel", None),
    ("clear", "Realme", "REAL C20/REAL C11 2021", "Clear soft TPU case", "Clearline TPU", "kestrel", None),
    ("shell", "iPhone", "IPHONE 12/IPHONE 12 PRO", "Shared shell mould", "Armour shell", "harbor", None),
    ("shell", "iPhone", "IPHONE 7 PLUS/IPHONE 8 PLUS", "Shared shell mould", "Armour shell", "harbor", None),
    ("shell", "iPhone", "IPHONE X/IPHONE XS", "Slim bumper shell", "Edge bumper", "harbor", None),
    ("shell", "iPhone", "IPHONE 13/IPHONE 14", "Shared shell mould", "Armour shell", "harbor",
     {"compatibility_status": "verify_regional_variant", "compatible_case_styles": ["rigid_shell", "rugged"],
      "confidence_level": "medium",
      "verification_notes": "Fits the global models; check the button layout on Chinese dual-SIM units.",
      "model_details": [{"label": "iPhone 13", "model_number": "A2634", "regional_variant": "china"},
                        {"label": "iPhone 14", "model_number": "A2884", "regional_variant": "china"}]}),
    ("shell", "Samsung", "SAM A50/SAM A30S/SAM A50S", "Shared shell mould", "Armour shell", "harbor", None),
    ("shell", "Samsung", "SAM A32 5G/SAM M32 5G", "Shared shell mould", "Armour shell", "harbor", None),
    ("shell", "Samsung", "SAM A14/SAM A14 5G", "Slim bumper shell", "Edge bumper", "harbor",
     {"compatibility_status": "supplier_multi_model_case", "compatible_case_styles": ["silicone", "flexible_tpu"],
      "excluded_case_styles": ["rigid_shell"], "confidence_level": "medium",
      "verification_notes": "Supplier sells one case for both; the 5G model is 0.3 mm thicker, so rigid shells bind.",
      "model_details": [{"label": "Galaxy A14", "model_number": "SM-A145F", "regional_variant": "global"},
                        {"label": "Galaxy A14 5G", "model_number": "SM-A146B", "regional_variant": "global"}]}),
    ("shell", "Samsung", "SAM A12/SAM M12", "Shared shell mould", "Armour shell", "harbor", None),
    ("shell", "Samsung", "SAM A52/SAM A52 5G/SAM A52S", "Shared shell mould", "Armour shell", "harbor", None),
    ("shell", "Samsung", "SAM S21 FE", "Slim bumper shell", "Edge bumper", "harbor", None),
    ("shell", "Redmi", "RM NOTE 10/RM NOTE 10S/POCO M5S", "Shared shell mould", "Armour shell", "harbor", None),
    ("shell", "Redmi", "RM 12C/RM 11A/POCO C55", "Shared shell mould", "Armour shell", "harbor", None),
    ("shell", "Redmi", "RM NOTE 11/RM NOTE 11S", "Shared shell mould", "Armour shell", "harbor", None),
    ("shell", "Redmi", "RM 10/RM 10 PRIME", "Slim bumper shell", "Edge bumper", "harbor", None),
    ("shell", "Redmi", "RM A1/RM A2/POCO C51", "Shared shell mould", "Armour shell", "harbor", None),
    ("shell", "Redmi", "RM 9C/RM 9C NFC", "Shared shell mould", "Armour shell", "harbor", None),
    ("shell", "Oppo", "OP A5 2020/OP A9 2020", "Shared shell mould", "Armour shell", "harbor", None),
    ("shell", "Oppo", "OP A16/OP A16S/OP A54S", "Shared shell mould", "Armour shell", "harbor", None),
    ("shell", "Nokia", "NOKIA G10/NOKIA G20", "Shared shell mould", "Armour shell", "harbor", None),
    ("shell", "Huawei", "HW P30 LITE/HW NOVA 4E", "Shared shell mould", "Armour shell", "harbor", None),
    ("shell", "POCO", "POCO X3 NFC/POCO X3 PRO", "Shared shell mould", "Armour shell", "harbor", None),
    ("wallet", "iPhone", "IPHONE 12/IPHONE 12 PRO", "Flip wallet with three card slots", "Atlas folio", "atlas", None),
    ("wallet", "iPhone", "IPHONE 7/IPHONE 8/IPHONE SE 2020/IPHONE SE 2022", "Flip wallet with three card slots", "Atlas folio", "atlas", None),
    ("wallet", "Samsung", "SAM A12/SAM M12", "Magnetic folio with stand", "Atlas folio", "atlas", None),
    ("wallet", "Samsung", "SAM A50/SAM A30S/SAM A50S", "Flip wallet with three card slots", "Atlas folio", "atlas", None),
    ("wallet", "Samsung", "SAM A32 5G/SAM M32 5G", "Magnetic folio with stand", "Atlas folio", "atlas", None),
    ("wallet", "Redmi", "RM NOTE 9S/RM NOTE 9 PRO/POCO M2 PRO", "Flip wallet with three card slots", "Atlas folio", "atlas", None),
    ("wallet", "Redmi", "RM 12C/RM 11A/POCO C55", "Magnetic folio with stand", "Atlas folio", "atlas", None),
    ("wallet", "Redmi", "RM 9A/RM 9AT/RM 9I", "Flip wallet with three card slots", "Atlas folio", "atlas", None),
    ("wallet", "Oppo", "OP A5 2020/OP A9 2020", "Magnetic folio with stand", "Atlas folio", "atlas", None),
    ("wallet", "Realme", "REAL C35", "", "Atlas folio", "atlas", None),
    ("wallet", "Nokia", "NOKIA C21", "Flip wallet with three card slots", "Atlas folio", "atlas", None),
]


def title_models(models):
    return " & ".join(m.title().replace("Iphone", "iPhone").replace("Sam ", "Galaxy ").replace("Rm ", "Redmi ")
                      .replace("Op ", "Oppo ").replace("Real ", "Realme ").replace("Hw ", "Huawei ")
                      for m in models.split("/"))


def build_case():
    groups = []
    for case_type, brand, models, label, product, source, extra in CASES:
        source_name, source_url = CASE_SOURCES[source]
        ref = f"{source_name} {product} \u2014 {title_models(models)}"
        group = {
            "group_id": group_id(case_type, case_type, models, ref),
            "case_type": case_type,
            "brand": brand,
            "models_text": models,
            "case_label": label,
            "case_ref": ref,
            "source_name": source_name,
            "source_url": source_url,
            "source_date": "2026-03-01" if source != "atlas" else "2026-02-10",
        }
        notes = []
        if extra:
            notes.append(extra["verification_notes"])
            for detail in extra["model_details"]:
                notes += [detail["label"], detail["model_number"], detail["regional_variant"]]
        group["search_text"] = fold(brand, models, label, ref, *notes)
        if extra:
            group.update(extra)
        groups.append(group)
    write("case", {
        "schema_version": 1,
        "provider": "bundled",
        "catalog_version": "2026-03-02",
        "built_at": "2026-03-02T09:14:05Z",
        "group_count": len(groups),
        "case_types": [
            {"case_type": "clear", "case_type_name": "Clear / hybrid case"},
            {"case_type": "shell", "case_type_name": "Shell / bumper case"},
            {"case_type": "wallet", "case_type_name": "Wallet / folio case"},
        ],
        "groups": groups,
    })


# ---------------------------------------------------------------- batteries

# part_type, brand, code, models, capacity (mAh or None), voltage (V or None), cells
BATTERIES = [
    ("battery", "Honor", "HB446486ECW", "HONOR 9X/HONOR 9X PRO/HUAWEI P SMART Z/HUAWEI Y9 PRIME 2019/HUAWEI NOVA 5I", 4000, 3.82, 1),
    ("battery", "Huawei", "HB356687ECW", "HUAWEI P30 LITE/HUAWEI NOVA 4E/HUAWEI MATE 10 LITE/HONOR 7X", 3340, 3.82, 1),
    ("battery", "Samsung", "EB-BA505ABU", "SAM A50/SAM A30/SAM A30S/SAM A20", 4000, 3.85, 1),
    ("battery", "Samsung", "EB-BA217ABY", "SAM A21S/SAM A12/SAM A02/SAM M12", 5000, 3.86, 1),
    ("battery", "Samsung", "EB-BA315ABY", "SAM A31/SAM A32 4G/SAM A22 4G", 5000, 3.86, 1),
    ("battery", "Samsung", "EB-BA515ABY", "SAM A51", 4000, 3.86, 1),
    ("battery", "Samsung", "SCUD-WT-N6", "SAM A10S/SAM A20S", 4000, 3.85, 1),
    ("battery", "Samsung", "HQ-50S", "SAM A02S/SAM A03S/SAM A03", 5000, None, 1),
    ("battery", "Samsung", "EB-BG973ABU", "SAM S10", 3400, 3.85, 1),
    ("battery", "Samsung", "EB-BG975ABU", "SAM S10 PLUS", 4100, 3.85, 1),
    ("battery", "Xiaomi", "BN51", "RM 8/RM 8A", 5000, 3.85, 1),
    ("battery", "Xiaomi", "BN56", "RM 9A/RM 9C/RM 9AT/RM 10A/POCO C3", 5000, 3.85, 1),
    ("battery", "Xiaomi", "BN53", "RM NOTE 9 PRO/RM NOTE 9S/RM NOTE 10 PRO", 5020, 3.87, 1),
    ("battery", "Xiaomi", "BN54", "RM NOTE 9/RM 9", 5020, 3.87, 1),
    ("battery", "Xiaomi", "BN46", "RM 7/RM NOTE 8/RM NOTE 8T/RM NOTE 6", 4000, 3.85, 1),
    ("battery", "Xiaomi", "BM4J", "RM NOTE 8 PRO", 4500, None, 1),
    ("battery", "Realme", "BLP729", "REAL C11/REAL C12/REAL C15/REAL NARZO 20", 5000, 3.87, 1),
    ("battery", "Realme", "BLP757", "REAL 6/REAL 6 PRO", 4300, 3.87, 1),
    ("battery", "Realme", "BLP803", "REAL 7/REAL 7I/REAL C17", 5000, None, 1),
    ("battery", "OPPO", "BLP727", "OP A5 2020/OP A9 2020/OP A11X", 5000, 3.85, 1),
    ("battery", "OPPO", "BLP673", "OP A5S/OP A7/OP A12/REAL 3", 4230, 3.85, 1),
    ("battery", "OPPO", "BLP817", "OP A15/OP A15S/OP A16K", 4230, None, 1),
    ("battery", "iPhone", "616-00357", "IPHONE 8", 1821, 3.82, 1),
    ("battery", "iPhone", "616-00346", "IPHONE X", 2716, 3.81, 1),
    ("battery", "iPhone", "616-00641", "IPHONE 11", 3110, 3.83, 1),
    ("battery", "OnePlus", "BLP761", "ONEPLUS 8", 4300, 3.87, 1),
    ("battery", "OnePlus", "BLP685", "ONEPLUS 7T", 3800, 3.87, 1),
    ("battery", "Motorola", "JK50", "MOTO G7 POWER/MOTO G8 POWER LITE", 5000, 3.8, 1),
    ("battery", "Motorola", "HE50", "MOTO E4 PLUS/MOTO E5 PLUS", None, None, 1),
    ("battery", "Infinix", "BL-49FX", "INFINIX HOT 8/INFINIX HOT 9 PLAY", None, 3.85, 1),
    ("battery", "Tecno", "BL-49JT", "TECNO SPARK 6 GO/TECNO POP 5", 5000, None, 1),
    ("battery_dual_cell", "OnePlus", "BLP801", "ONEPLUS 8T/ONEPLUS 9R", 4500, None, 2),
    ("battery_dual_cell", "OnePlus", "BLP827", "ONEPLUS 9 PRO", 4500, None, 2),
]


def battery_label(code, capacity, voltage, cells):
    parts = [code]
    if capacity is not None:
        parts.append(f"{capacity}mAh")
    if voltage is not None:
        parts.append(f"{voltage}V")
    if cells == 2:
        parts.append("2-cell")
    return " \u00b7 ".join(parts)


def build_battery():
    groups = []
    for index, (part_type, brand, code, models, capacity, voltage, cells) in enumerate(BATTERIES):
        label = battery_label(code, capacity, voltage, cells)
        group = {
            "group_id": group_id(part_type, part_type, code, models),
            "part_type": part_type,
            "brand": brand,
            "battery_code": code,
            "models_text": models,
            "part_label": label,
        }
        # Unknown values are written as null in some groups and left out in
        # others, as package builders do both.
        if capacity is not None or index % 2 == 0:
            group["nominal_capacity_mah"] = capacity
        if voltage is not None or index % 2 == 0:
            group["nominal_voltage"] = voltage
        group["cell_count"] = cells
        group["search_text"] = fold(brand, code, models, label)
        groups.append(group)
    write("battery", {
        "schema_version": 2,
        "provider": "bundled",
        "catalog_version": "2026-02-20",
        "built_at": "2026-02-20T18:42:11Z",
        "group_count": len(groups),
        "part_types": [
            {"part_type": "battery_dual_cell", "part_type_name": "Dual-cell battery"},
            {"part_type": "battery", "part_type_name": "Replacement battery"},
        ],
        "groups": groups,
    })


# ---------------------------------------------------------------- displays and charging parts

DISPLAYS = [
    ("combo", "Samsung", "SAM A10/SAM M10", "IPS LCD combo without frame"),
    ("combo", "Samsung", "SAM A20S", "IPS LCD combo without frame"),
    ("combo", "Samsung", "SAM A10S", "IPS LCD combo without frame"),
    ("combo", "Samsung", "SAM A12/SAM A125F/SAM M12", "IPS LCD combo without frame"),
    ("combo", "Samsung", "SAM A02S/SAM A03S/SAM A025F", "IPS LCD combo without frame"),
    ("combo", "Samsung", "SAM A21S", "IPS LCD combo without frame"),
    ("combo", "Samsung", "SAM A22 5G", "IPS LCD combo without frame"),
    ("combo", "Samsung", "SAM A13 4G/SAM A135F", "IPS LCD combo without frame"),
    ("combo", "Samsung", "SAM A04S/SAM A13 5G", "IPS LCD combo without frame"),
    ("combo", "Samsung", "SAM A14 4G/SAM A145F", "IPS LCD combo without frame"),
    ("incell_frame", "Samsung", "SAM A30/SAM A50/SAM A50S/SAM A30S", "Incell LCD folder with frame"),
    ("incell_frame", "Samsung", "SAM A51", "Incell LCD folder with frame"),
    ("incell_frame", "Samsung", "SAM A32 4G", "Incell LCD folder with frame"),
    ("incell_frame", "Samsung", "SAM A52/SAM A52 5G/SAM A52S", "Incell LCD folder with frame"),
    ("combo", "Redmi", "RM 9A/RM 9C/RM 9AT/RM 9I/RM 10A/POCO C3/POCO C31", "LCD display folder"),
    ("combo", "Redmi", "RM 12C/RM 11A/POCO C55", "LCD display folder"),
    ("combo", "Redmi", "RM NOTE 9S/RM NOTE 9 PRO/POCO M2 PRO", "LCD display folder"),
    ("combo", "Redmi", "RM NOTE 8", "LCD display folder"),
    ("combo", "Redmi", "RM 9/RM NOTE 9", "LCD display folder"),
    ("combo", "Redmi", "RM 10C/POCO C40", "LCD display folder"),
    ("combo", "Redmi", "RM A1/RM A2/POCO C50/POCO C51", "LCD display folder"),
    ("combo", "Oppo", "OP A5S/OP A7/OP A12/OP A11K", "IPS LCD combo without frame"),
    ("combo", "Oppo", "OP A15/OP A15S/OP A35", "IPS LCD combo without frame"),
    ("combo", "Oppo", "OP A5 2020/OP A9 2020/OP A11X", "IPS LCD combo without frame"),
    ("combo", "Oppo", "OP A16/OP A16S/OP A54S/OP A16K", "IPS LCD combo without frame"),
    ("combo", "Oppo", "OP A17/OP A17K", "IPS LCD combo without frame"),
    ("combo", "Realme", "REAL C11/REAL C12/REAL C15/REAL C25/REAL NARZO 20", "IPS LCD combo without frame"),
    ("combo", "Realme", "REAL C21/REAL C20/REAL C11 2021", "IPS LCD combo without frame"),
    ("combo", "Realme", "REAL C30/REAL C31/REAL C33", "IPS LCD combo without frame"),
    ("combo", "Realme", "REAL 5/REAL 5I/REAL 5S/REAL 6I/REAL C3", "IPS LCD combo without frame"),
    ("combo", "Honor", "HONOR 10 LITE/HONOR 10I/HONOR 20 LITE/HONOR 20I/HW P SMART 2019", "IPS LCD combo without frame"),
    ("combo", "Honor", "HONOR X6/HONOR X8 5G/HONOR 70 LITE", "IPS LCD combo without frame"),
    ("combo", "Tecno", "TECNO SPARK 7/TECNO SPARK 7T/TECNO POP 5 LTE", "LCD display folder"),
    ("combo", "Tecno", "TECNO SPARK 8C/TECNO SPARK 9", "LCD display folder"),
    ("combo", "Huawei", "HW Y6 2019/HW Y6S/HONOR 8A", "IPS LCD combo without frame"),
    ("combo", "Motorola", "MOTO E7/MOTO E7 POWER/MOTO G10/MOTO G20/MOTO G30", "IPS LCD combo without frame"),
    ("incell_frame", "iPhone", "IPHONE 11", "Incell LCD folder with frame"),
    ("incell_frame", "iPhone", "IPHONE XR", "Incell LCD folder with frame"),
]

CHARGING = [
    ("charging_sub_board", "Samsung", "SAM A12/SAM M12", "Charging board flat cable (Halden ref. CB-A125)"),
    ("charging_sub_board", "Samsung", "SAM A10S", "Charging board flat cable (Halden ref. CB-A107)"),
    ("charging_sub_board", "Samsung", "SAM A20S", "Charging board flat cable (Halden ref. CB-A207)"),
    ("charging_sub_board", "Samsung", "SAM A02S/SAM A03S", "Charging board flat cable (Halden ref. CB-A025)"),
    ("charging_sub_board", "Samsung", "SAM A21S", "Charging board flat cable (Halden ref. CB-A217)"),
    ("charging_sub_board", "Samsung", "SAM A50/SAM A30S/SAM A50S", "Charging board flat cable (Halden ref. CB-A505)"),
    ("charging_port", "Samsung", "SAM A10/SAM A20E/SAM M10", "Micro-USB charging port (Halden ref. CP-MU01)"),
    ("charging_sub_board", "Xiaomi", "RM 9A/RM 9C/RM 9AT/RM 10A/POCO C3", "Charging board flat cable (Halden ref. CB-RM9A)"),
    ("charging_sub_board", "Xiaomi", "RM NOTE 9S/RM NOTE 9 PRO/POCO M2 PRO", "Charging board flat cable (Halden ref. CB-RMN9S)"),
    ("charging_sub_board", "Xiaomi", "RM NOTE 8", "Charging board flat cable (Halden ref. CB-RMN8)"),
    ("charging_sub_board", "Xiaomi", "RM NOTE 10/RM NOTE 10S/POCO M5S", "Charging board flat cable (Halden ref. CB-RMN10)"),
    ("charging_sub_board", "Xiaomi", "RM 12C/RM 11A/POCO C55", "Charging board flat cable (Halden ref. CB-RM12C)"),
    ("charging_sub_board", "Xiaomi", "RM NOTE 11/RM NOTE 11S/POCO M4 PRO 4G", "Charging board flat cable (Halden ref. CB-RMN11)"),
    ("charging_port", "Xiaomi", "RM 8/RM 8A/RM 7A/RM 6A", "Micro-USB charging port (Halden ref. CP-MU02)"),
    ("charging_port", "Xiaomi", "RM NOTE 8 PRO/RM NOTE 9/RM 9/RM 10/RM NOTE 10 PRO/POCO X3 NFC/POCO X3 PRO/MI 10T LITE/MI 11 LITE",
     "USB-C charging port, 16 pin (Halden ref. CP-UC16)"),
    ("charging_flex", "Xiaomi", "RM NOTE 8 PRO", "Charging port flex with microphone (Halden ref. CF-RMN8P)"),
    ("main_flex", "Xiaomi", "RM NOTE 9S/RM NOTE 9 PRO/POCO M2 PRO", "Main board flex cable (Halden ref. MF-RMN9S)"),
    ("main_flex", "Xiaomi", "RM 9A/RM 9C/RM 10A", "Main board flex cable (Halden ref. MF-RM9A)"),
    ("charging_port", "Tecno", "TECNO SPARK 6 GO/TECNO POP 5/TECNO SPARK 7/TECNO SPARK 8C", "Micro-USB charging port (Halden ref. CP-MU03)"),
    ("charging_port", "Tecno", "TECNO CAMON 17/TECNO CAMON 18/TECNO SPARK 8 PRO/TECNO POVA 2", "USB-C charging port, 6 pin (Halden ref. CP-UC06)"),
    ("charging_sub_board", "Tecno", "TECNO SPARK 7/TECNO SPARK 7T", "Charging board flat cable (Halden ref. CB-TSP7)"),
    ("charging_sub_board", "Tecno", "TECNO CAMON 17", "Charging board flat cable (Halden ref. CB-TCM17)"),
    ("charging_sub_board", "Tecno", "TECNO SPARK 8C/TECNO SPARK 9", "Charging board flat cable (Halden ref. CB-TSP8C)"),
]


def build_part_catalog(name, version, built_at, part_types, rows):
    groups = []
    for part_type, brand, models, label in rows:
        groups.append({
            "group_id": group_id(part_type, part_type, models),
            "part_type": part_type,
            "brand": brand,
            "models_text": models,
            "part_label": label,
            "search_text": fold(brand, models, label),
        })
    write(name, {
        "schema_version": 2,
        "provider": "bundled",
        "catalog_version": version,
        "built_at": built_at,
        "group_count": len(groups),
        "part_types": [{"part_type": key, "part_type_name": label} for key, label in part_types],
        "groups": groups,
    })


# ---------------------------------------------------------------- screen protectors

LINES = [
    ("super_d", "Super-D Shining Edge (5D)", "2026-02-14"),
    ("antistatic", "Antistatic Dustproof", "2026-01-20"),
    ("hd_borderless", "HD Borderless (transparent)", "2026-01-20"),
    ("privacy", "Privacy", "2026-01-20"),
]

# line_id, brand, models (source_date defaults to the line's)
SCREEN_PROTECTORS = [
    ("super_d", "iPhone", "IPHONE 12/IPHONE 12 PRO"),
    ("super_d", "iPhone", "IPHONE 13/13 PRO/14"),
    ("super_d", "iPhone", "IPHONE 11/IPHONE XR"),
    ("super_d", "iPhone", "IPHONE X/XS/11 PRO"),
    ("super_d", "iPhone", "IPHONE 15/15 PRO/16"),
    ("super_d", "iPhone", "IPHONE 7/8/SE 2020/SE 2022"),
    ("super_d", "Samsung", "SAM A12/A02/A02S/A03S/M12"),
    ("super_d", "Samsung", "SAM A50/A30/A30S/A50S/A20/M31"),
    ("super_d", "Samsung", "SAM A51/A52/A52S/A53/M31S"),
    ("super_d", "Samsung", "SAM A14/A14 5G/A24/A34"),
    ("super_d", "Samsung", "SAM A10/M10"),
    ("super_d", "Samsung", "SAM A21S/A13 4G/A23/M23"),
    ("super_d", "Redmi", "RM 9A/9C/9AT/10A/POCO C3"),
    ("super_d", "Redmi", "RM NOTE 9S/NOTE 9 PRO/POCO M2 PRO"),
    ("super_d", "Redmi", "RM NOTE 10/NOTE 10S/POCO M5S"),
    ("super_d", "Redmi", "RM 12C/11A/POCO C55"),
    ("super_d", "Redmi", "RM NOTE 12 4G/NOTE 12 5G/POCO X5"),
    ("super_d", "Google", "GG PIXEL 7A"),
    ("super_d", "Google", "GG PIXEL 8/PIXEL 8A"),
    ("super_d", "OnePlus", "ONEPLUS NORD CE 2 LITE/NORD N20"),
    ("super_d", "OPPO", "OP A15/A15S/A16/A16S/A54S"),
    ("super_d", "Infinix", "INFINIX HOT 40i/HOT 40/SMART 8"),
    ("super_d", "Honor", "HONOR X8/X8A/X7A"),
    ("super_d", "Motorola", "MOTO G84/G54/G73"),
    ("super_d", "Nothing", "NOTHING PHONE (2A)/PHONE (2A) PLUS"),
    ("super_d", "Realme", "REAL C53/C51/NOTE 50"),
    ("super_d", "VIVO", "VO Y16/Y02S/Y22"),
    ("super_d", "Tecno", "TECNO SPARK 20/SPARK 20C/POP 8"),
    ("antistatic", "iPhone", "IPHONE 12/IPHONE 12 PRO"),
    ("antistatic", "iPhone", "IPHONE 13/13 PRO/14"),
    ("antistatic", "iPhone", "IPHONE 11/IPHONE XR"),
    ("antistatic", "Samsung", "SAM A12/A02/A02S/A03S/M12"),
    ("antistatic", "Samsung", "SAM A50/A30/A30S/A50S/A20/M31"),
    ("antistatic", "Samsung", "SAM A14/A14 5G/A24/A34", "2026-02-14"),
    ("antistatic", "Redmi", "RM 9A/9C/9AT/10A/POCO C3"),
    ("antistatic", "Redmi", "RM 12C/11A/POCO C55", "2026-02-14"),
    ("antistatic", "Huawei", "HW Y9 2019/Y9 PRIME 2019/P SMART Z"),
    ("antistatic", "Xiaomi", "XM 11T/11T PRO/12T"),
    ("antistatic", "Itel", "ITEL A70/S23"),
    ("hd_borderless", "iPhone", "IPHONE 12/IPHONE 12 PRO"),
    ("hd_borderless", "iPhone", "IPHONE 15/15 PRO/16"),
    ("hd_borderless", "Samsung", "SAM A51/A52/A52S/A53/M31S"),
    ("hd_borderless", "Samsung", "SAM S23 FE/A54"),
    ("hd_borderless", "Redmi", "RM NOTE 13 4G/NOTE 13 5G"),
    ("hd_borderless", "Google", "GG PIXEL 6A/PIXEL 7A"),
    ("hd_borderless", "OnePlus", "ONEPLUS NORD 3/ACE 2V"),
    ("hd_borderless", "Motorola", "MOTO E13/E22"),
    ("hd_borderless", "Google Ultrasonic poreless unlock", "GG PIXEL 9/PIXEL 9 PRO", "2026-02-14"),
    ("privacy", "iPhone", "IPHONE 12/IPHONE 12 PRO"),
    ("privacy", "iPhone", "IPHONE 13/13 PRO/14"),
    ("privacy", "iPhone", "IPHONE 15/15 PRO/16"),
    ("privacy", "Samsung", "SAM A14/A14 5G/A24/A34"),
    ("privacy", "Samsung", "SAM A51/A52/A52S/A53/M31S"),
    ("privacy", "Redmi", "RM NOTE 12 4G/NOTE 12 5G/POCO X5"),
    ("privacy", "Xiaomi", "XM 13T/13T PRO/红米 K60 至尊版"),
    ("privacy", "OPPO", "OP RENO 8T/RENO 8T 5G"),
]


def build_screen_protector():
    lines = {}
    sources = []
    for line_id, name, date in LINES:
        lines[line_id] = date
        sources.append({
            "line_id": line_id,
            "line_name": name,
            "source_date": date,
            "source_url": f"bundled://{line_id}/{date}",
            "sha256": hashlib.sha256(f"{line_id}\n{name}\n{date}".encode("utf-8")).hexdigest(),
        })
    groups = []
    for index, row in enumerate(SCREEN_PROTECTORS):
        line_id, brand, models = row[:3]
        date = row[3] if len(row) > 3 else lines[line_id]
        gid = group_id(line_id, line_id, brand, models)
        search = fold(brand, models)
        if index % 5 == 4:
            # Some source sheets list the line first; the reader takes any key order.
            group = {"line_id": line_id, "brand": brand, "models_text": models, "source_date": date,
                     "group_id": gid, "search_text": search}
        else:
            group = {"group_id": gid, "line_id": line_id, "brand": brand, "models_text": models,
                     "search_text": search, "source_date": date}
        groups.append(group)
    write("screen_protector", {
        "schema_version": 1,
        "provider": "bundled",
        "catalog_version": "2026-02-14",
        "built_at": "2026-02-15T06:31:47.208113Z",
        "sources": sources,
        "groups": groups,
        "group_count": len(groups),
        "merge_pass": {
            "applied_at": "2026-02-15T06:31:47.208113Z",
            "alias_anchors": 41,
            "satellites_removed": 7,
            "models_merged": 118,
            "aliases_linked": 63,
            "inline_models_merged": 22,
            "cleanup_removed": 5,
            "supplemental_added": 9,
            "propagated_added": 4,
            "external_enrichments": 0,
            "groups_deduped": 6,
            "identical_groups_removed": 3,
        },
    })


if __name__ == "__main__":
    build_case()
    build_battery()
    build_part_catalog("display", "2026-02-20", "2026-02-20T17:05:40Z",
                       [("combo", "Universal combo / folder"), ("incell_frame", "Incell folder with frame")], DISPLAYS)
    build_part_catalog("charging", "2026-02-20", "2026-02-20T17:22:09Z",
                       [("charging_flex", "Charging flex"), ("charging_port", "Charging port"),
                        ("charging_sub_board", "Charging sub-board"), ("main_flex", "Main flex")], CHARGING)
    build_screen_protector()
