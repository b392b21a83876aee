#!/usr/bin/python3
"""Writes random grades for the report comparison: each case folder gets a catalogue Data.mdb
(filled into an empty catalogue made by catalogue-init), a score workbook scores.xls written with
xlwt (not with our own writer) and args.txt, one score-report command line per line.

usage: make_grades.py CATALOGUE_INIT OUT_FOLDER CASES [SEED]
"""
import os
import random
import sqlite3
import subprocess
import sys

import xlwt

SUBJECTS = ["语文", "数学", "英语", "物理", "化学", "生物", "历史"]
NAMES = "王李张刘陈杨赵黄周吴徐孙胡朱高林何郭马罗"
MODES = [["--percent", "90"], ["--percent", "100"], ["--catalogue-count"], ["--rule", "40,35,20,90"]]


def make_case(init, folder, rng):
    os.makedirs(folder)
    db_path = os.path.join(folder, "Data.mdb")
    subprocess.run([init, db_path], check=True, stdout=subprocess.DEVNULL)
    db = sqlite3.connect(db_path)
    grade = "02"
    workbook_subjects = rng.sample(SUBJECTS, rng.randint(1, 6))
    classes = []  # (school code, class code)
    for s in range(1, rng.randint(1, 3) + 1):
        school = "%02d" % s
        cur = db.execute("INSERT INTO XXTable (XXBH, XXMC) VALUES (?, ?)", (school, "第%d中学" % s))
        school_id = cur.lastrowid
        for grade_code in [grade] + (["03"] if rng.random() < 0.3 else []):
            cur = db.execute("INSERT INTO NJTable (XXID, NJBH, NJMC) VALUES (?, ?, ?)",
                             (school_id, grade_code, "初%s年级" % grade_code))
            grade_id = cur.lastrowid
            codes = ["%02d" % c for c in range(1, rng.randint(1, 5) + 1)]
            if rng.random() < 0.3:
                codes.append("A%d" % rng.randint(1, 9))
            for code in codes:
                cur = db.execute("INSERT INTO BJTable (XXID, NJID, BJBH, BJMC, CPRS) VALUES (?, ?, ?, ?, ?)",
                                 (school_id, grade_id, code, code + "班", rng.randint(0, 45)))
                class_id = cur.lastrowid
                if grade_code == grade:
                    classes.append((school, code))
                for subject in SUBJECTS:
                    if rng.random() < 0.85:
                        db.execute("INSERT INTO BKTable (XXID, NJID, BJID, KMMC, RKJS, KMZF) VALUES (?, ?, ?, ?, ?, ?)",
                                   (school_id, grade_id, class_id, subject, rng.choice(NAMES) + "老师",
                                    rng.choice([100, 100, 120, 150])))
    db.commit()
    db.close()

    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("成绩")
    sheet.write(0, 0, "考号")
    sheet.write(0, 1, "姓名")
    for j, subject in enumerate(workbook_subjects):
        sheet.write(0, 2 + j, subject)
    row = 1
    students = []
    for school, code in classes:
        for n in range(rng.randint(0, 40)):
            students.append(school + grade + code + "%03d" % (n + 1))
    for n in range(rng.randint(0, 3)):
        students.append("01" + grade + "99" + "%03d" % (n + 1))  # a class the catalogue lacks
    rng.shuffle(students)
    if not students:
        students.append("01" + grade + "01001")
    for number in students:
        sheet.write(row, 0, number)
        sheet.write(row, 1, rng.choice(NAMES) + rng.choice(NAMES))
        for j in range(len(workbook_subjects)):
            kind = rng.random()
            if kind < 0.6:
                value = rng.randint(0, 100)
            elif kind < 0.85:
                value = rng.randint(0, 300) / 2
            elif kind < 0.95:
                value = rng.choice([0, 60, 80, 90, 100, 120, 150])
            else:
                value = round(rng.uniform(0, 150), 2)
            sheet.write(row, 2 + j, min(value, 150))
        row += 1
    book.save(os.path.join(folder, "scores.xls"))

    with open(os.path.join(folder, "args.txt"), "w", encoding="utf-8") as args:
        for m, mode in enumerate(MODES):
            line = ["--scores", "scores.xls"] + mode + [
                "--class-report", "class-%d.xls" % m, "--teacher-report", "teacher-%d.xls" % m]
            if m == 0:
                for c, (school, code) in enumerate(classes):
                    line += ["--student-report", "%s%s%s=student-%d.xls" % (school, grade, code, c)]
            args.write("\t".join(line) + "\n")


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    init, out, cases = sys.argv[1], sys.argv[2], int(sys.argv[3])
    rng = random.Random(int(sys.argv[4]) if len(sys.argv) == 5 else 20261212)
    for case in range(cases):
        make_case(init, os.path.join(out, "case-%03d" % case), rng)


if __name__ == "__main__":
    main()
