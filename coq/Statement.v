(* What a verdict of amberlode states about a family of residue classes, in definitions
   short enough to read in full. An exported proof is a theorem in these terms about the
   family it prints; these lines, Coq's kernel and that printed family are all that a
   reader of it has to trust. *)
From Coq Require Import ZArith List.
Import ListNotations.
Open Scope Z_scope.

(* A class (n, a) holds the integers x with x mod n = a. *)
Definition in_class (x : Z) (c : Z * Z) : Prop := x mod fst c = snd c.

(* The family covers the integers: every integer lies in one of its classes. *)
Definition covers (F : list (Z * Z)) : Prop :=
  forall x : Z, exists c, In c F /\ in_class x c.

(* The class at position i (counting from 0, so the class numbered i + 1 in the file) has
   an integer of its own: one that lies in it and in the class at no other position. *)
Definition essential (F : list (Z * Z)) (i : nat) : Prop :=
  exists x c, nth_error F i = Some c /\ in_class x c /\
    forall j d, j <> i -> nth_error F j = Some d -> ~ in_class x d.

(* The common period L: the least common multiple of the moduli. *)
Definition period (F : list (Z * Z)) : Z := fold_right (fun c l => Z.lcm (fst c) l) 1 F.

(* Moduli strictly increasing in file order. *)
Fixpoint increasing (F : list (Z * Z)) : Prop :=
  match F with
  | c :: (d :: _) as rest => fst c < fst d /\ increasing rest
  | _ => True
  end.

(* The admission rules for the cutoff x and the period limit: at least one class, every
   class canonical with a modulus from 2 to x, moduli strictly increasing, and the common
   period, which is L, at most the limit. *)
Definition admitted (x limit L : Z) (F : list (Z * Z)) : Prop :=
  F <> [] /\
  (forall c, In c F -> 1 < fst c <= x /\ 0 <= snd c < fst c) /\
  increasing F /\ period F = L /\ L <= limit.

(* PASS: the family is admitted, covers the integers, and every class is essential. *)
Definition pass (x limit L : Z) (F : list (Z * Z)) : Prop :=
  admitted x limit L F /\ covers F /\
  forall i, (i < length F)%nat -> essential F i.

(* HOLE h: the family is admitted and the residue h modulo L lies in none of its
   classes, so it does not cover the integers. *)
Definition hole (x limit L : Z) (F : list (Z * Z)) (h : Z) : Prop :=
  admitted x limit L F /\ 0 <= h < L /\ forall c, In c F -> ~ in_class h c.

(* INESSENTIAL k: the family is admitted and covers the integers, the classes numbered 1
   to k - 1 are essential, and class number k is not. *)
Definition inessential (x limit L : Z) (F : list (Z * Z)) (k : nat) : Prop :=
  admitted x limit L F /\ covers F /\ (1 <= k <= length F)%nat /\
  (forall i, (i < k - 1)%nat -> essential F i) /\ ~ essential F (k - 1).

(* A hole is what it says: the family does not cover. *)
Lemma hole_not_covers : forall x limit L F h, hole x limit L F h -> ~ covers F.
Proof.
  intros x limit L F h [_ [_ Hout]] Hcov.
  destruct (Hcov h) as [c [Hin Hc]].
  exact (Hout c Hin Hc).
Qed.
