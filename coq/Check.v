(* The checker that an exported proof runs once in the kernel's virtual machine, and the
   lemmas by which its answer true proves a verdict of Statement.v. Whatever produced the
   proof data (witnesses, nodes, hints) is not trusted: a wrong item makes the checker
   answer false, and then no theorem is proved.

   Coverage is proved by splitting, never by sweeping residues: writing x = t + m * y, a
   set of classes covers when, for each t in [0, m), some earlier node covers the
   integers y and each of its classes (n', r') maps into a class (n, a) of the set, that
   is n divides m * n' and (t + m * r') mod n = a. The proof of that step needs neither
   primes nor inverses. A leaf holds the class 0 (mod 1). *)
From Coq Require Import Bool ZArith List Lia FMapPositive.
From Amberlode Require Import Statement.
Import ListNotations.
Open Scope Z_scope.

Definition in_classb (x : Z) (c : Z * Z) : bool := x mod fst c =? snd c.

Lemma in_classb_iff x c : in_classb x c = true <-> in_class x c.
Proof. unfold in_classb, in_class. apply Z.eqb_eq. Qed.

(* A node of the coverage proof: its classes, and either nothing more (a leaf) or a split
   on m with one entry per t = 0, 1, ..., m - 1: the number of an earlier node (nodes are
   numbered from 1 in list order) and, for each class of that node in its order, the
   position (from 0) of the class of this node that it maps into. *)
Inductive node :=
| leaf (cs : list (Z * Z))
| split (cs : list (Z * Z)) (m : Z) (kids : list (Z * list Z)).

Definition classes (n : node) : list (Z * Z) :=
  match n with leaf cs => cs | split cs _ _ => cs end.

Definition maps_into (m t : Z) (c' c : Z * Z) : bool :=
  (0 <? fst c) && (0 <? fst c') && ((m * fst c') mod fst c =? 0) &&
  ((t + m * snd c') mod fst c =? snd c).

Lemma maps_into_sound m t c' c y :
  maps_into m t c' c = true -> in_class y c' -> in_class (t + m * y) c.
Proof.
  unfold maps_into, in_class. destruct c' as [n' r'], c as [n a]; simpl.
  intros H Hy.
  apply andb_prop in H as [H H4]. apply andb_prop in H as [H H3].
  apply andb_prop in H as [H1 H2].
  apply Z.ltb_lt in H1. apply Z.ltb_lt in H2. apply Z.eqb_eq in H3. apply Z.eqb_eq in H4.
  apply Z.mod_divide in H3; [|lia]. destruct H3 as [s Hs].
  rewrite (Z.div_mod y n') by lia. rewrite Hy.
  replace (t + m * (n' * (y / n') + r')) with ((t + m * r') + (s * (y / n')) * n).
  - rewrite Z.mod_add by lia. exact H4.
  - replace (s * (y / n') * n) with ((s * n) * (y / n')) by ring. rewrite <- Hs. ring.
Qed.

Fixpoint edge_ok (cs : list (Z * Z)) (m t : Z) (ccs : list (Z * Z)) (hs : list Z) : bool :=
  match ccs, hs with
  | [], [] => true
  | c' :: ccs', h :: hs' =>
      match nth_error cs (Z.to_nat h) with
      | Some c => maps_into m t c' c && edge_ok cs m t ccs' hs'
      | None => false
      end
  | _, _ => false
  end.

Lemma edge_ok_sound cs m t ccs hs y :
  edge_ok cs m t ccs hs = true -> (exists c', In c' ccs /\ in_class y c') ->
  exists c, In c cs /\ in_class (t + m * y) c.
Proof.
  revert hs. induction ccs as [|c' ccs IH]; intros hs H [d [Hin Hd]]; [destruct Hin|].
  destruct hs as [|h hs]; [discriminate|]. simpl in H.
  destruct (nth_error cs (Z.to_nat h)) as [c|] eqn:E; [|discriminate].
  apply andb_prop in H as [H1 H2].
  destruct Hin as [<-|Hin].
  - exists c. split; [eapply nth_error_In; eauto|eapply maps_into_sound; eauto].
  - eapply IH; eauto.
Qed.

(* The classes of the nodes checked so far, by number. *)
Definition table := PositiveMap.t (list (Z * Z)).

Definition table_covers (done : table) : Prop :=
  forall k ccs, PositiveMap.find k done = Some ccs -> covers ccs.

Fixpoint kids_ok (done : table) (cs : list (Z * Z)) (m t : Z) (kids : list (Z * list Z))
  : bool :=
  match kids with
  | [] => t =? m
  | (k, hs) :: rest =>
      match PositiveMap.find (Z.to_pos k) done with
      | Some ccs => edge_ok cs m t ccs hs && kids_ok done cs m (t + 1) rest
      | None => false
      end
  end.

Lemma kids_ok_sound done cs m kids :
  0 < m -> table_covers done ->
  forall t0, kids_ok done cs m t0 kids = true ->
  forall x, t0 <= x mod m -> exists c, In c cs /\ in_class x c.
Proof.
  intros Hm Hdone. induction kids as [|[k hs] rest IH]; intros t0 H x Hx; simpl in H.
  - apply Z.eqb_eq in H. subst. pose proof (Z.mod_pos_bound x m Hm). lia.
  - destruct (PositiveMap.find (Z.to_pos k) done) as [ccs|] eqn:E; [|discriminate].
    apply andb_prop in H as [H1 H2].
    destruct (Z.eq_dec (x mod m) t0) as [Heq|Hne].
    + rewrite (Z.div_mod x m) by lia. rewrite Heq.
      replace (m * (x / m) + t0) with (t0 + m * (x / m)) by ring.
      eapply edge_ok_sound; [exact H1|]. exact (Hdone _ _ E (x / m)).
    + eapply IH; [exact H2|]. lia.
Qed.

Definition whole (c : Z * Z) : bool := (fst c =? 1) && (snd c =? 0).

Definition node_ok (done : table) (n : node) : bool :=
  match n with
  | leaf cs => existsb whole cs
  | split cs m kids => (0 <? m) && kids_ok done cs m 0 kids
  end.

Lemma node_ok_sound done n : table_covers done -> node_ok done n = true -> covers (classes n).
Proof.
  intros Hdone H x. destruct n as [cs|cs m kids]; simpl in *.
  - apply existsb_exists in H as [c [Hin Hw]]. exists c. split; [exact Hin|].
    unfold whole in Hw. apply andb_prop in Hw as [H1 H2].
    apply Z.eqb_eq in H1. apply Z.eqb_eq in H2.
    unfold in_class. rewrite H1, H2. apply Z.mod_1_r.
  - apply andb_prop in H as [H1 H2]. apply Z.ltb_lt in H1.
    eapply kids_ok_sound; [exact H1|exact Hdone|exact H2|].
    pose proof (Z.mod_pos_bound x m H1). lia.
Qed.

Fixpoint nodes_ok (done : table) (next : positive) (ns : list node) : bool :=
  match ns with
  | [] => true
  | n :: rest =>
      node_ok done n && nodes_ok (PositiveMap.add next (classes n) done) (Pos.succ next) rest
  end.

Lemma nodes_ok_sound :
  forall ns done next, table_covers done -> nodes_ok done next ns = true ->
  forall n, In n ns -> covers (classes n).
Proof.
  induction ns as [|n rest IH]; intros done next Hdone H n' Hin; [destruct Hin|].
  simpl in H. apply andb_prop in H as [H1 H2].
  assert (Hn : covers (classes n)) by (eapply node_ok_sound; eauto).
  destruct Hin as [<-|Hin]; [exact Hn|].
  eapply IH; [|exact H2|exact Hin].
  intros k ccs E. destruct (Pos.eq_dec k next) as [->|Hne].
  - rewrite PositiveMap.gss in E. injection E as <-. exact Hn.
  - rewrite PositiveMap.gso in E by exact Hne. exact (Hdone _ _ E).
Qed.

(* The root of a proof is its last node. *)
Definition root (ns : list node) : list (Z * Z) := classes (last ns (leaf [])).

Definition proof_ok (ns : list node) : bool :=
  match ns with
  | [] => false
  | _ => nodes_ok (PositiveMap.empty _) 1 ns
  end.

Lemma last_in {A} (l : list A) d : l <> [] -> In (last l d) l.
Proof.
  induction l as [|a l IH]; intros H; [congruence|].
  destruct l as [|b l]; [left; reflexivity|].
  change (In (last (b :: l) d) (a :: b :: l)). right. apply IH. discriminate.
Qed.

Lemma proof_ok_sound ns : proof_ok ns = true -> covers (root ns).
Proof.
  intros H. destruct ns as [|n ns]; [discriminate|].
  eapply nodes_ok_sound; [| exact H |].
  - intros k ccs E. rewrite PositiveMap.gempty in E. discriminate.
  - apply last_in. discriminate.
Qed.

Definition same (c d : Z * Z) : bool := (fst c =? fst d) && (snd c =? snd d).

Lemma same_eq c d : same c d = true -> c = d.
Proof.
  destruct c, d. unfold same. simpl. intros H. apply andb_prop in H as [H1 H2].
  apply Z.eqb_eq in H1. apply Z.eqb_eq in H2. subst. reflexivity.
Qed.

(* Whether c is the class at some position other than i, among positions j, j + 1, ...
   of F. With i = length F no position is excluded. *)
Fixpoint elsewhere (F : list (Z * Z)) (i j : nat) (c : Z * Z) : bool :=
  match F with
  | [] => false
  | d :: F' => (negb (Nat.eqb i j) && same c d) || elsewhere F' i (S j) c
  end.

Lemma elsewhere_sound F :
  forall i j c, elsewhere F i j c = true ->
  exists p, (j + p)%nat <> i /\ nth_error F p = Some c.
Proof.
  induction F as [|d F IH]; intros i j c H; simpl in H; [discriminate|].
  apply orb_prop in H as [H|H].
  - apply andb_prop in H as [H1 H2]. exists 0%nat.
    apply negb_true_iff in H1. apply Nat.eqb_neq in H1. apply same_eq in H2. subst.
    split; [lia|reflexivity].
  - destruct (IH i (S j) c H) as [p [Hp Hn]]. exists (S p). split; [lia|exact Hn].
Qed.

Definition within (F : list (Z * Z)) (i : nat) (cs : list (Z * Z)) : bool :=
  forallb (elsewhere F i 0) cs.

Lemma within_sound F i cs :
  within F i cs = true -> forall c, In c cs -> exists p, p <> i /\ nth_error F p = Some c.
Proof.
  intros H c Hin. unfold within in H. rewrite forallb_forall in H.
  destruct (elsewhere_sound F i 0 c (H c Hin)) as [p [Hp Hn]].
  exists p. split; [simpl in Hp; exact Hp|exact Hn].
Qed.

Lemma covers_within F i cs : within F i cs = true -> covers cs -> covers F.
Proof.
  intros H Hc x. destruct (Hc x) as [c [Hin Hx]].
  destruct (within_sound F i cs H c Hin) as [p [_ Hp]].
  exists c. split; [eapply nth_error_In; eauto|exact Hx].
Qed.

Lemma within_not_essential F i cs : within F i cs = true -> covers cs -> ~ essential F i.
Proof.
  intros H Hc [x [c [Hi [Hx Hother]]]]. destruct (Hc x) as [d [Hin Hd]].
  destruct (within_sound F i cs H d Hin) as [p [Hp Hnp]].
  exact (Hother p d Hp Hnp Hd).
Qed.

(* Whether w lies in no class at a position other than i, among positions j, j + 1, ... *)
Fixpoint alone (F : list (Z * Z)) (i j : nat) (w : Z) : bool :=
  match F with
  | [] => true
  | d :: F' => (Nat.eqb i j || negb (in_classb w d)) && alone F' i (S j) w
  end.

Lemma alone_sound F :
  forall i j w, alone F i j w = true ->
  forall p d, (j + p)%nat <> i -> nth_error F p = Some d -> ~ in_class w d.
Proof.
  induction F as [|e F IH]; intros i j w H p d Hp Hd; [destruct p; discriminate|].
  simpl in H. apply andb_prop in H as [H1 H2].
  destruct p as [|p]; simpl in Hd.
  - injection Hd as <-. apply orb_prop in H1 as [H1|H1].
    + apply Nat.eqb_eq in H1. lia.
    + apply negb_true_iff in H1. intros Hin. apply in_classb_iff in Hin. congruence.
  - apply (IH i (S j) w H2 p d); [lia|exact Hd].
Qed.

Definition witness_ok (F : list (Z * Z)) (i : nat) (w : Z) : bool :=
  match nth_error F i with
  | Some c => in_classb w c && alone F i 0 w
  | None => false
  end.

Lemma witness_ok_sound F i w : witness_ok F i w = true -> essential F i.
Proof.
  unfold witness_ok. destruct (nth_error F i) as [c|] eqn:E; [|discriminate].
  intros H. apply andb_prop in H as [H1 H2]. exists w, c.
  split; [exact E|]. split; [apply in_classb_iff; exact H1|].
  intros j d Hj Hd. exact (alone_sound F i 0 w H2 j d Hj Hd).
Qed.

(* The witnesses of the classes at positions i, i + 1, ..., in order. *)
Fixpoint witnesses_ok (F : list (Z * Z)) (i : nat) (ws : list Z) : bool :=
  match ws with
  | [] => true
  | w :: ws' => witness_ok F i w && witnesses_ok F (S i) ws'
  end.

Lemma witnesses_ok_sound F :
  forall ws i, witnesses_ok F i ws = true ->
  forall p, (i <= p < i + length ws)%nat -> essential F p.
Proof.
  induction ws as [|w ws IH]; intros i H p Hp; simpl in *; [lia|].
  apply andb_prop in H as [H1 H2].
  destruct (Nat.eq_dec p i) as [->|Hne]; [eapply witness_ok_sound; eauto|].
  apply (IH (S i) H2). lia.
Qed.

Fixpoint increasingb (F : list (Z * Z)) : bool :=
  match F with
  | c :: (d :: _) as rest => (fst c <? fst d) && increasingb rest
  | _ => true
  end.

Lemma increasingb_sound F : increasingb F = true -> increasing F.
Proof.
  induction F as [|c F IH]; [simpl; auto|].
  destruct F as [|d F]; [simpl; auto|].
  intros H. simpl in H. apply andb_prop in H as [H1 H2].
  split; [apply Z.ltb_lt; exact H1|apply IH; exact H2].
Qed.

Definition canonicalb (x : Z) (c : Z * Z) : bool :=
  (1 <? fst c) && (fst c <=? x) && (0 <=? snd c) && (snd c <? fst c).

Definition admittedb (x limit L : Z) (F : list (Z * Z)) : bool :=
  negb (Nat.eqb (length F) 0) && forallb (canonicalb x) F && increasingb F &&
  (period F =? L) && (L <=? limit).

Lemma admittedb_sound x limit L F : admittedb x limit L F = true -> admitted x limit L F.
Proof.
  unfold admittedb. intros H.
  apply andb_prop in H as [H Hlim]. apply andb_prop in H as [H HL].
  apply andb_prop in H as [H Hinc]. apply andb_prop in H as [Hne Hcan].
  refine (conj _ (conj _ (conj _ (conj _ _)))).
  - intros ->. discriminate Hne.
  - intros c Hin. rewrite forallb_forall in Hcan. specialize (Hcan c Hin).
    unfold canonicalb in Hcan.
    apply andb_prop in Hcan as [H Hd]. apply andb_prop in H as [H Hc].
    apply andb_prop in H as [Ha Hb].
    apply Z.ltb_lt in Ha. apply Z.leb_le in Hb. apply Z.leb_le in Hc. apply Z.ltb_lt in Hd.
    lia.
  - apply increasingb_sound. exact Hinc.
  - apply Z.eqb_eq. exact HL.
  - apply Z.leb_le. exact Hlim.
Qed.

(* The three verdicts. For PASS the root of the proof lists classes of the family; for
   INESSENTIAL k it lists classes at positions other than k - 1, so that the family
   covers without class k. *)
Definition check_pass (x limit L : Z) (F : list (Z * Z)) (ws : list Z) (ns : list node)
  : bool :=
  admittedb x limit L F && Nat.eqb (length ws) (length F) && witnesses_ok F 0 ws &&
  proof_ok ns && within F (length F) (root ns).

Theorem check_pass_sound x limit L F ws ns :
  check_pass x limit L F ws ns = true -> pass x limit L F.
Proof.
  unfold check_pass. intros H.
  apply andb_prop in H as [H Hwithin]. apply andb_prop in H as [H Hproof].
  apply andb_prop in H as [H Hws]. apply andb_prop in H as [Hadm Hlen].
  apply Nat.eqb_eq in Hlen.
  split; [apply admittedb_sound; exact Hadm|]. split.
  - eapply covers_within; [exact Hwithin|]. apply proof_ok_sound. exact Hproof.
  - intros i Hi. apply (witnesses_ok_sound F ws 0 Hws). lia.
Qed.

Definition check_hole (x limit L : Z) (F : list (Z * Z)) (h : Z) : bool :=
  admittedb x limit L F && (0 <=? h) && (h <? L) &&
  forallb (fun c => negb (in_classb h c)) F.

Theorem check_hole_sound x limit L F h :
  check_hole x limit L F h = true -> hole x limit L F h.
Proof.
  unfold check_hole. intros H.
  apply andb_prop in H as [H Hout]. apply andb_prop in H as [H Hb].
  apply andb_prop in H as [Hadm Ha].
  apply Z.leb_le in Ha. apply Z.ltb_lt in Hb.
  split; [apply admittedb_sound; exact Hadm|]. split; [lia|].
  intros c Hin Hc. rewrite forallb_forall in Hout. specialize (Hout c Hin).
  apply in_classb_iff in Hc. rewrite Hc in Hout. discriminate.
Qed.

Definition check_inessential (x limit L : Z) (F : list (Z * Z)) (k : nat) (ws : list Z)
  (ns : list node) : bool :=
  admittedb x limit L F && Nat.leb 1 k && Nat.leb k (length F) &&
  Nat.eqb (length ws) (k - 1) && witnesses_ok F 0 ws && proof_ok ns &&
  within F (k - 1) (root ns).

Theorem check_inessential_sound x limit L F k ws ns :
  check_inessential x limit L F k ws ns = true -> inessential x limit L F k.
Proof.
  unfold check_inessential. intros H.
  apply andb_prop in H as [H Hwithin]. apply andb_prop in H as [H Hproof].
  apply andb_prop in H as [H Hws]. apply andb_prop in H as [H Hlen].
  apply andb_prop in H as [H Hk2]. apply andb_prop in H as [Hadm Hk1].
  apply Nat.leb_le in Hk1. apply Nat.leb_le in Hk2. apply Nat.eqb_eq in Hlen.
  pose proof (proof_ok_sound ns Hproof) as Hroot.
  split; [apply admittedb_sound; exact Hadm|]. split; [eapply covers_within; eauto|].
  split; [lia|]. split.
  - intros i Hi. apply (witnesses_ok_sound F ws 0 Hws). lia.
  - eapply within_not_essential; eauto.
Qed.
