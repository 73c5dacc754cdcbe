// The loaded graph with its reusable search arrays; epoch stamps stand in for clearing them.
import { MinCostHeap } from './minCostHeap';
import type { RoadGraph } from './roadGraph';

const EPOCH_LIMIT = 2_147_483_632;

export class RoadRouter {
  graph: RoadGraph | null = null;
  readonly heap = new MinCostHeap();
  searchDistCost = new Int32Array(0);
  searchStamp = new Int32Array(0);
  searchPrevNode = new Int32Array(0);
  searchPrevEdge = new Int32Array(0);
  searchSeedEdge = new Int32Array(0);
  /** The A* heuristic of each labelled node, so it is worked out once per node and search. */
  searchHeuristicDs = new Int32Array(0);
  searchEpoch = 0;

  constructor(graph: RoadGraph | null = null) {
    if (graph) this.setGraph(graph);
  }

  /** Replaces the graph; the search arrays grow only when the new graph has more nodes. */
  setGraph(graph: RoadGraph): void {
    this.graph = graph;
    if (graph.nodeCount > this.searchStamp.length) {
      const n = graph.nodeCount;
      this.searchDistCost = new Int32Array(n);
      this.searchStamp = new Int32Array(n);
      this.searchPrevNode = new Int32Array(n);
      this.searchPrevEdge = new Int32Array(n);
      this.searchSeedEdge = new Int32Array(n);
      this.searchHeuristicDs = new Int32Array(n);
      this.searchEpoch = 0;
    }
  }

  /** Starts a new search: every node label of earlier searches becomes stale at once. */
  beginSearch(): void {
    this.heap.clear();
    this.searchEpoch++;
    if (this.searchEpoch >= EPOCH_LIMIT) {
      this.searchStamp.fill(0);
      this.searchEpoch = 1;
    }
  }

  isLabelled(node: number): boolean {
    return this.searchStamp[node] === this.searchEpoch;
  }

  /** Labels a node in the current search. */
  label(node: number, cost: number, prevNode: number, prevEdge: number, seedEdge: number): void {
    this.searchStamp[node] = this.searchEpoch;
    this.searchDistCost[node] = cost;
    this.searchPrevNode[node] = prevNode;
    this.searchPrevEdge[node] = prevEdge;
    this.searchSeedEdge[node] = seedEdge;
  }
}
