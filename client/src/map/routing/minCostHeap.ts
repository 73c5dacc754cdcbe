// Binary min-heap of (integer cost, node) pairs kept in two parallel typed arrays.

export class MinCostHeap {
  private costs = new Int32Array(512);
  private nodes = new Int32Array(512);
  private length = 0;

  get size(): number {
    return this.length;
  }

  clear(): void {
    this.length = 0;
  }

  push(cost: number, node: number): void {
    if (this.length === this.costs.length) this.grow();
    let i = this.length++;
    while (i > 0) {
      const parent = (i - 1) >> 1;
      if (this.costs[parent]! <= cost) break;
      this.costs[i] = this.costs[parent]!;
      this.nodes[i] = this.nodes[parent]!;
      i = parent;
    }
    this.costs[i] = cost;
    this.nodes[i] = node;
  }

  /** Cost of the top entry; call only when the heap is not empty. */
  peekCost(): number {
    return this.costs[0]!;
  }

  /** Node of the top entry; call only when the heap is not empty. */
  peekNode(): number {
    return this.nodes[0]!;
  }

  pop(): void {
    const last = --this.length;
    if (last <= 0) return;
    const cost = this.costs[last]!;
    const node = this.nodes[last]!;
    let i = 0;
    for (;;) {
      let child = 2 * i + 1;
      if (child >= last) break;
      if (child + 1 < last && this.costs[child + 1]! < this.costs[child]!) child++;
      if (this.costs[child]! >= cost) break;
      this.costs[i] = this.costs[child]!;
      this.nodes[i] = this.nodes[child]!;
      i = child;
    }
    this.costs[i] = cost;
    this.nodes[i] = node;
  }

  private grow(): void {
    const costs = new Int32Array(this.costs.length * 2);
    const nodes = new Int32Array(this.nodes.length * 2);
    costs.set(this.costs);
    nodes.set(this.nodes);
    this.costs = costs;
    this.nodes = nodes;
  }
}
